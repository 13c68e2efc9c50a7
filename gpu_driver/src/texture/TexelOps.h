// The per-texel reads and dithered stores of every layout, inline, so an upload can be built
// from one reader and one store per (source, level) pair without a call per texel.
#pragma once

#include <cstdint>

// Forced inline: these run once per texel inside the upload loops.
#define TG4_TEXEL_INLINE inline __attribute__((always_inline))

namespace EGL {
namespace texel {

// The 4x4 ordered dither, rows by y, columns by x.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

TG4_TEXEL_INLINE uint32_t Colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}
TG4_TEXEL_INLINE uint32_t Get16(const uint8_t* p) { return p[0] | p[1] << 8; }
TG4_TEXEL_INLINE void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
TG4_TEXEL_INLINE uint32_t Red(uint32_t c) { return c & 0xFF; }
TG4_TEXEL_INLINE uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
TG4_TEXEL_INLINE uint32_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }
TG4_TEXEL_INLINE uint32_t Alpha(uint32_t c) { return c >> 24; }
TG4_TEXEL_INLINE uint32_t Luminance(uint32_t c) { return (30 * Red(c) + 59 * Green(c) + 11 * Blue(c)) / 100; }
TG4_TEXEL_INLINE uint32_t Clamp(uint32_t v) { return v > 255 ? 255 : v; }
TG4_TEXEL_INLINE uint32_t Nibble(uint32_t v) { return (v & 15) * 17; }
// Bit replication: the field's own top bits fill the low bits, so full scale stays full scale.
TG4_TEXEL_INLINE uint32_t Widen5(uint32_t v) { return ((v << 3) | (v >> 2)) & 0xFF; }
TG4_TEXEL_INLINE uint32_t Widen6(uint32_t v) { return ((v << 2) | (v >> 4)) & 0xFF; }

TG4_TEXEL_INLINE uint32_t ReadA8(const uint8_t* p) { return Colour(0, 0, 0, p[0]); }
TG4_TEXEL_INLINE uint32_t ReadL8(const uint8_t* p) { return Colour(p[0], p[0], p[0], 255); }
TG4_TEXEL_INLINE uint32_t ReadLA88(const uint8_t* p) { return Colour(p[0], p[0], p[0], p[1]); }
TG4_TEXEL_INLINE uint32_t ReadRGB888(const uint8_t* p) { return Colour(p[0], p[1], p[2], 255); }
TG4_TEXEL_INLINE uint32_t ReadRGBA8888(const uint8_t* p) { return Colour(p[0], p[1], p[2], p[3]); }
TG4_TEXEL_INLINE uint32_t ReadRGB565(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31), 255);
}
TG4_TEXEL_INLINE uint32_t ReadRGBA5551(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Widen5(v >> 11), Widen5((v >> 6) & 31), Widen5((v >> 1) & 31), (v & 1) ? 255 : 0);
}
// A caller's 4-4-4-4 alpha reads as a4 << 4 (15 reads as 240); a stored one by nibble doubling.
TG4_TEXEL_INLINE uint32_t ReadSourceRGBA4444(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Nibble(v >> 12), Nibble(v >> 8), Nibble(v >> 4), (v & 15) << 4);
}
TG4_TEXEL_INLINE uint32_t ReadLevelRGBA4444(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Nibble(v >> 12), Nibble(v >> 8), Nibble(v >> 4), Nibble(v));
}

// Stores take the dither value d of the texel's position.
TG4_TEXEL_INLINE void StoreA8(uint32_t c, uint32_t, uint8_t* p) { p[0] = uint8_t(Alpha(c)); }
TG4_TEXEL_INLINE void StoreL8(uint32_t c, uint32_t, uint8_t* p) { p[0] = uint8_t(Luminance(c)); }
TG4_TEXEL_INLINE void StoreLA88(uint32_t c, uint32_t, uint8_t* p) {
  p[0] = uint8_t(Luminance(c));
  p[1] = uint8_t(Alpha(c));
}
TG4_TEXEL_INLINE void StoreRGBA8888(uint32_t c, uint32_t, uint8_t* p) {
  p[0] = uint8_t(Red(c));
  p[1] = uint8_t(Green(c));
  p[2] = uint8_t(Blue(c));
  p[3] = uint8_t(Alpha(c));
}
TG4_TEXEL_INLINE void StoreRGB565(uint32_t c, uint32_t d, uint8_t* p) {
  Put16(p, (Clamp(Red(c) + (d >> 1)) >> 3) << 11 | (Clamp(Green(c) + (d >> 2)) >> 2) << 5 |
               Clamp(Blue(c) + (d >> 1)) >> 3);
}
TG4_TEXEL_INLINE void StoreRGBA5551(uint32_t c, uint32_t d, uint8_t* p) {
  d >>= 1;
  Put16(p, (Clamp(Red(c) + d) >> 3) << 11 | (Clamp(Green(c) + d) >> 3) << 6 | (Clamp(Blue(c) + d) >> 3) << 1 |
               Alpha(c) >> 7);
}
TG4_TEXEL_INLINE void StoreRGBA4444(uint32_t c, uint32_t d, uint8_t* p) {
  Put16(p, (Clamp(Red(c) + d) >> 4) << 12 | (Clamp(Green(c) + d) >> 4) << 8 | (Clamp(Blue(c) + d) >> 4) << 4 |
               Clamp(Alpha(c) + d) >> 4);
}

}  // namespace texel
}  // namespace EGL
