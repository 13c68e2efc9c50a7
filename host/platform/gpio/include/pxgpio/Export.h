// Symbol export for the GPIO device seam.
#pragma once
#define PXGPIO_API __attribute__((visibility("default")))
