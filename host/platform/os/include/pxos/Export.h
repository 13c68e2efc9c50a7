// Symbol export for the host layer libraries.
#pragma once
#define PXOS_API __attribute__((visibility("default")))
