// The vector types and helpers of the blit row kernels (portable vector extensions: SSE2 or
// AVX2 on x86-64, NEON on the device).
#pragma once
#include <cstdint>

namespace blit {
namespace vec {

// Eight pixels as sixteen 16-bit lanes: lane 2i holds blue and green of pixel i, lane 2i + 1 red
// and alpha. The even bytes (blue, red) and the odd bytes (green, alpha) are worked on apart,
// so nothing needs narrowing back to bytes.
typedef uint16_t u16x16 __attribute__((vector_size(32)));

// Each pixel's alpha (the odd byte of its second lane) in both of its lanes.
inline __attribute__((always_inline)) u16x16 SpreadAlpha(u16x16 odd) {
  return __builtin_shufflevector(odd, odd, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
}
const u16x16 kAlphaLanes = {0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
const u16x16 kLowBytes = u16x16{} + 0xFF;

inline __attribute__((always_inline)) u16x16 Select(u16x16 mask, u16x16 yes, u16x16 no) {
  return (yes & mask) | (no & ~mask);
}

// (d * k + s * a) >> 8 on the four channels, and alpha a + k.
inline __attribute__((always_inline)) u16x16 Mix(u16x16 d, u16x16 k, u16x16 evenSource, u16x16 oddSource,
                                                 u16x16 alpha) {
  const u16x16 even = ((d & kLowBytes) * k + evenSource) >> 8;
  const u16x16 odd = Select(kAlphaLanes, alpha + k, ((d >> 8) * k + oddSource) >> 8);
  return even | (odd << 8);
}

}  // namespace vec
}  // namespace blit
