// Marks the classes that libSparvoUI exports.
#pragma once
#define SPARVOUI_API __attribute__((visibility("default")))
