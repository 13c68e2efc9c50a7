// Marks the classes, functions and globals that libSparvo2D exports.
#pragma once
#define SPARVO2D_API __attribute__((visibility("default")))
