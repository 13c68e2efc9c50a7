// Marks the names that libhostif exports to the media player and to the libraries it loads.
#pragma once
#define HOSTIF_API __attribute__((visibility("default")))
