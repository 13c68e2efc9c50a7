// YUV to RGB conversion entry points (to come: they succeed and write nothing yet).
#include "ColorConvert.h"

#include "Allocator.h"

ColorConverter_t* OpenColorConverter(IAllocator* allocator) {
  return static_cast<ColorConverter_t*>(IAllocator_Malloc(allocator, sizeof(ColorConverter_t)));
}

void CloseColorConverter(ColorConverter_t* converter) { IAllocator_Free(converter); }

int BlitYUVto32(void*, long, long, int, uint32_t*) { return 0; }
int BlitYUVto32Single(void*, long, long, uint32_t*) { return 0; }
int BlitYUVto16(void*, long, long, int, uint16_t*, EPixelFormat) { return 0; }
int BlitYUVto16Single(void*, long, long, uint16_t*, EPixelFormat) { return 0; }
int CreateBGRAFromYUV(void*, VKImage_t*) { return 0; }
