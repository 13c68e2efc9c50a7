// Morton-tiled texel addressing: square tiles of 2^s x 2^s texels in row order, texels in Z
// order inside a tile (x in the even bits). Swizzle level 0 is plain row order.
#pragma once
#include <cstdint>

namespace EGL {

// Spreads the low 16 bits of v into the even bits of the result.
inline __attribute__((always_inline)) uint32_t SpreadBits(uint32_t v) {
  v &= 0xFFFF;
  v = (v | v << 8) & 0x00FF00FF;
  v = (v | v << 4) & 0x0F0F0F0F;
  v = (v | v << 2) & 0x33333333;
  v = (v | v << 1) & 0x55555555;
  return v;
}

// The parts of a texel index that depend on x alone and on y alone.
inline __attribute__((always_inline)) uint32_t ColumnOffset(uint32_t x, uint32_t swizzle) {
  uint32_t m = (1u << swizzle) - 1;
  return ((x & ~m) << swizzle) + SpreadBits(x & m);
}
inline __attribute__((always_inline)) uint32_t RowOffset(uint32_t y, uint32_t swizzle, uint32_t stride) {
  uint32_t m = (1u << swizzle) - 1;
  return (y & ~m) * (stride & ~m) + (SpreadBits(y & m) << 1);
}

// Number of trailing zero bits of v, at most `limit` (and `limit` for 0).
inline uint32_t TrailingZeros(uint32_t v, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit && (v & (1u << n)) == 0) ++n;
  return n;
}

}  // namespace EGL
