// Export mark of the input device seam.
#pragma once
#define PXINPUT_API __attribute__((visibility("default")))
