// Marks the classes and functions that libSparvoJSON exports.
#pragma once
#define SPARVOJSON_API __attribute__((visibility("default")))
