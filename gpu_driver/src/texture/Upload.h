// Uploads a rectangle of caller texels into a level: one converter per (source, level) pair,
// chosen once, walked in the level's order (2x2 texel blocks are contiguous in the Z order).
#pragma once

#include <cstddef>
#include <cstdint>

#include "texture/TexelFormat.h"

namespace EGL {

struct UploadArea {
  const uint8_t* source;  // the caller's texel at (x, y)
  size_t rowBytes;        // the caller's row stride
  uint8_t* level;         // the level's memory
  uint32_t swizzle;
  uint32_t stride;  // in texels
  uint32_t x, y, width, height;
};

// Stores every texel of the area in the level's format (dithered by its position there); the
// same layout is copied unchanged. False for a pair without a converter.
bool UploadTexels(Texel source, Texel level, const UploadArea& area);

}  // namespace EGL
