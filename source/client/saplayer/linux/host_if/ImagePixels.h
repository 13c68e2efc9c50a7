// The player's image pixel formats: one colour packed into a target pixel.
#pragma once
#include <cstdint>
#include <cstring>

#include "SIPlayerGraphics.h"

inline uint16_t PackRGB565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t PackRGB555(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
inline uint16_t PackRGB444(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}

// Writes pixel x of a target row in the format (4: ARGB word; 3, 2, 0: 16 bits, alpha
// dropped). Other formats write nothing.
inline void StorePixel(unsigned char* row, uint32_t x, int format, uint32_t argb) {
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  uint16_t packed;
  switch (format) {
    case kFI_ImageARGB32:
      std::memcpy(row + 4 * static_cast<size_t>(x), &argb, 4);
      return;
    case kFI_ImageRGB565:
      packed = PackRGB565(r, g, b);
      break;
    case kFI_ImageRGB555:
      packed = PackRGB555(r, g, b);
      break;
    case kFI_ImageRGB444:
      packed = PackRGB444(r, g, b);
      break;
    default:
      return;
  }
  std::memcpy(row + 2 * static_cast<size_t>(x), &packed, 2);
}

inline bool IsImageFormat(int format) {
  return format == kFI_ImageARGB32 || format == kFI_ImageRGB565 || format == kFI_ImageRGB555 ||
         format == kFI_ImageRGB444;
}
