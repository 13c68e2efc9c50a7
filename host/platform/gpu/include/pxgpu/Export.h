// Symbol export for the graphics core's OS seam.
#pragma once
#define PXGPU_API __attribute__((visibility("default")))
