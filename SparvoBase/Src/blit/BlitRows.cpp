// Vector row kernels of the ARGB8888 blends, eight pixels at a time (portable vector
// extensions: SSE2 or AVX2 here, NEON on the device).
#include "BlitRows.h"

#include <cstring>

#include "BlitPixels.h"
#include "BlitTarget.h"

namespace blit {

namespace {
// Eight pixels as sixteen 16-bit lanes: lane 2i holds blue and green of pixel i, lane 2i + 1 red
// and alpha. The even bytes (blue, red) and the odd bytes (green, alpha) are worked on apart,
// so nothing needs narrowing back to bytes.
typedef uint16_t u16x16 __attribute__((vector_size(32)));

// Each pixel's alpha (the odd byte of its second lane) in both of its lanes.
inline __attribute__((always_inline)) u16x16 SpreadAlpha(u16x16 odd) { return __builtin_shufflevector(odd, odd, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15); }
const u16x16 kAlphaLanes = {0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
const u16x16 kLowBytes = u16x16{} + 0xFF;

inline __attribute__((always_inline)) u16x16 Select(u16x16 mask, u16x16 yes, u16x16 no) { return (yes & mask) | (no & ~mask); }

// (d * k + s * a) >> 8 on the four channels, and alpha a + k.
inline __attribute__((always_inline)) u16x16 Mix(u16x16 d, u16x16 k, u16x16 evenSource, u16x16 oddSource, u16x16 alpha) {
  const u16x16 even = ((d & kLowBytes) * k + evenSource) >> 8;
  const u16x16 odd = Select(kAlphaLanes, alpha + k, ((d >> 8) * k + oddSource) >> 8);
  return even | (odd << 8);
}
}  // namespace

BLIT_ROW_TARGETS void BlendFillRow8888(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  const uint16_t sb = static_cast<uint16_t>(b * a), sg = static_cast<uint16_t>(g * a),
                 sr = static_cast<uint16_t>(r * a);
  const u16x16 even = {sb, sr, sb, sr, sb, sr, sb, sr, sb, sr, sb, sr, sb, sr, sb, sr}, odd = {sg, 0, sg, 0, sg, 0, sg, 0, sg, 0, sg, 0, sg, 0, sg, 0};
  const u16x16 ia = u16x16{} + static_cast<uint16_t>(256 - a), alpha = u16x16{} + static_cast<uint16_t>(a);
  int i = 0;
  for (; i + 8 <= n; i += 8, p += 32) {
    u16x16 d;
    std::memcpy(&d, p, 32);
    const u16x16 k = (SpreadAlpha(d >> 8) * ia) >> 8;
    d = Mix(d, k, even, odd, alpha);
    std::memcpy(p, &d, 32);
  }
  for (; i < n; ++i, p += 4) Blend8888(p, r, g, b, a);
}

BLIT_ROW_TARGETS void BlendCopyRow8888(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8, d += 32, s += 32) {
    u16x16 sv, dv;
    std::memcpy(&sv, s, 32);
    // Art is mostly fully transparent or fully opaque: whole groups skip the arithmetic.
    uint64_t words[4];
    std::memcpy(words, s, 32);
    const uint64_t alphaBits = 0xFF000000FF000000ull;
    const uint64_t any = (words[0] | words[1] | words[2] | words[3]) & alphaBits;
    const uint64_t all = words[0] & words[1] & words[2] & words[3] & alphaBits;
    if (any == 0) continue;
    if (all == alphaBits) {
      std::memcpy(d, s, 32);
      continue;
    }
    std::memcpy(&dv, d, 32);
    const u16x16 sa = SpreadAlpha(sv >> 8);
    const u16x16 k = (SpreadAlpha(dv >> 8) * (256 - sa)) >> 8;
    u16x16 out = Mix(dv, k, (sv & kLowBytes) * sa, (sv >> 8) * sa, sa);
    out = Select((u16x16)(sa == 0), dv, out);
    out = Select((u16x16)(sa == 255), sv, out);
    std::memcpy(d, &out, 32);
  }
  for (; i < n; ++i, d += 4, s += 4) {
    if (s[3] == 0) continue;
    if (s[3] == 255) {
      std::memcpy(d, s, 4);
      continue;
    }
    Blend8888(d, s[2], s[1], s[0], s[3]);
  }
}

BLIT_ROW_TARGETS void FillRow32(uint8_t* p, int n, uint32_t word) {
  for (int i = 0; i < n; ++i) std::memcpy(p + 4 * i, &word, 4);
}

BLIT_ROW_TARGETS void FillRow16(uint8_t* p, int n, uint16_t word) {
  const uint8_t lo = static_cast<uint8_t>(word), hi = static_cast<uint8_t>(word >> 8);
  for (int i = 0; i < n; ++i) {
    p[2 * i] = lo;
    p[2 * i + 1] = hi;
  }
}

BLIT_ROW_TARGETS void PackRow565(uint8_t* d, const uint8_t* s, int n) {
  // Whole little-endian words, as the formats lay them out: 0xAARRGGBB gives
  // (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3) by masks and shifts.
  for (int i = 0; i < n; ++i) {
    uint32_t w;
    std::memcpy(&w, s + 4 * i, 4);
    const uint16_t packed = static_cast<uint16_t>(((w >> 8) & 0xF800) | ((w >> 5) & 0x07E0) | ((w >> 3) & 0x001F));
    std::memcpy(d + 2 * i, &packed, 2);
  }
}

// RGB565 words blended with (r, g, b) at alpha a, full weight 256: every sum stays within
// 255 * 256, so sixteen pixels go at once in 16-bit lanes.
BLIT_ROW_TARGETS void BlendFillRow565(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  const u16x16 w = u16x16{} + static_cast<uint16_t>(256 - a);
  const u16x16 sr = u16x16{} + static_cast<uint16_t>(r * a), sg = u16x16{} + static_cast<uint16_t>(g * a),
               sb = u16x16{} + static_cast<uint16_t>(b * a);
  int i = 0;
  for (; i + 16 <= n; i += 16, p += 32) {
    u16x16 d;
    std::memcpy(&d, p, 32);
    const u16x16 red = (((d >> 11) << 3) * w + sr) >> 11;
    const u16x16 green = ((((d >> 5) & 0x3F) << 2) * w + sg) >> 10;
    const u16x16 blue = (((d & 0x1F) << 3) * w + sb) >> 11;
    d = (red << 11) | (green << 5) | blue;
    std::memcpy(p, &d, 32);
  }
  for (; i < n; ++i, p += 2) Store16(p, Blend565(Load16(p), r, g, b, a));
}

}  // namespace blit
