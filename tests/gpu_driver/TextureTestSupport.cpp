// Texture test support (see the header).
#include "TextureTestSupport.h"

namespace tg4test {

// The texel's index comes from the level's own TexelIndex, scaled by bytes per texel and added to
// the mapped base address.
const uint8_t* StoredTexel(const EGL::TextureLevel* level, uint32_t x, uint32_t y) {
  return level->GetMemory()->GetVirtual() + size_t(level->TexelIndex(x, y)) * level->GetBytesPerTexel();
}

uint32_t Stored16(const EGL::TextureLevel* level, uint32_t x, uint32_t y) {
  const uint8_t* p = StoredTexel(level, x, y);
  return p[0] | p[1] << 8;
}

// The image is split into square tiles with a side of 1 << swizzle; bits of x and y alternate
// inside a tile. For example, swizzle 1, stride 4 and (3, 1) give tile 1 and in-tile offset 3, so
// the index is 7.
uint32_t NaiveIndex(uint32_t x, uint32_t y, uint32_t swizzle, uint32_t stride) {
  uint32_t tile = 1u << swizzle;
  uint32_t tilesPerRow = stride / tile;
  uint32_t tileIndex = (y / tile) * tilesPerRow + x / tile;
  uint32_t z = 0;
  for (uint32_t b = 0; b < swizzle; ++b) z |= ((x >> b) & 1) << (2 * b) | ((y >> b) & 1) << (2 * b + 1);
  return tileIndex * tile * tile + z;
}

}  // namespace tg4test
