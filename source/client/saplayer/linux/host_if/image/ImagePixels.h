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

namespace image_pixels {
template <typename Pack, typename ArgbOf>
inline void PackRow(unsigned char* row, uint32_t width, Pack pack, ArgbOf argbOf) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t argb = argbOf(x);
    const uint16_t packed = pack((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    std::memcpy(row + 2 * static_cast<size_t>(x), &packed, 2);
  }
}
}  // namespace image_pixels

// Writes a target row of width pixels in the format (4: ARGB words; 3, 2, 0: 16 bits, alpha
// dropped), pixel x being argbOf(x). Other formats write nothing. The format is chosen once
// per row, not per pixel.
template <typename ArgbOf>
inline void StoreRow(unsigned char* row, uint32_t width, int format, ArgbOf argbOf) {
  switch (format) {
    case kFI_ImageARGB32:
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t argb = argbOf(x);
        std::memcpy(row + 4 * static_cast<size_t>(x), &argb, 4);
      }
      return;
    case kFI_ImageRGB565: return image_pixels::PackRow(row, width, PackRGB565, argbOf);
    case kFI_ImageRGB555: return image_pixels::PackRow(row, width, PackRGB555, argbOf);
    case kFI_ImageRGB444: return image_pixels::PackRow(row, width, PackRGB444, argbOf);
    default: return;
  }
}

inline bool IsImageFormat(int format) {
  return format == kFI_ImageARGB32 || format == kFI_ImageRGB565 || format == kFI_ImageRGB555 ||
         format == kFI_ImageRGB444;
}
