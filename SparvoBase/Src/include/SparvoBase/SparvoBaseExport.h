// Marks the classes, functions and data that libSparvoBase exports.
#pragma once
#define SPARVOBASE_API __attribute__((visibility("default")))
