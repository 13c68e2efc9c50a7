// Texel reads, read-backs and dithered stores, one small function per layout.
#include "texture/TexelFormat.h"

#include "texture/GlEnums.h"

namespace EGL {

namespace {

const HardwareFormat kFormats[] = {
    {Texel::A8, 0x44400033, 1},       {Texel::L8, 0x00050033, 1},       {Texel::LA88, 0x00010064, 2},
    {Texel::RGB565, 0x21050094, 2},   {Texel::RGBA4444, 0x321000C4, 2}, {Texel::RGBA5551, 0x321000D4, 2},
    {Texel::RGBA8888, 0x012300E5, 4}, {Texel::ETC1, 0x00051002, 8},
};

const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint32_t Colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
uint32_t Get16(const uint8_t* p) { return p[0] | p[1] << 8; }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint32_t Red(uint32_t c) { return c & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t Alpha(uint32_t c) { return c >> 24; }
uint32_t Luminance(uint32_t c) { return (30 * Red(c) + 59 * Green(c) + 11 * Blue(c)) / 100; }
uint32_t Clamp(uint32_t v) { return v > 255 ? 255 : v; }
uint32_t Nibble(uint32_t v) { return (v & 15) * 17; }

uint32_t ReadA8(const uint8_t* p) { return Colour(0, 0, 0, p[0]); }
uint32_t ReadL8(const uint8_t* p) { return Colour(p[0], p[0], p[0], 255); }
uint32_t ReadLA88(const uint8_t* p) { return Colour(p[0], p[0], p[0], p[1]); }
uint32_t ReadRGB888(const uint8_t* p) { return Colour(p[0], p[1], p[2], 255); }
uint32_t ReadRGBA8888(const uint8_t* p) { return Colour(p[0], p[1], p[2], p[3]); }
uint32_t ReadRGB565(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5), 255);
}
uint32_t ReadRGBA5551(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Widen(v >> 11, 5), Widen((v >> 6) & 31, 5), Widen((v >> 1) & 31, 5), (v & 1) ? 255 : 0);
}
// A caller's 4-4-4-4 alpha reads as a4 << 4 (15 reads as 240).
uint32_t ReadSourceRGBA4444(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Nibble(v >> 12), Nibble(v >> 8), Nibble(v >> 4), (v & 15) << 4);
}
uint32_t ReadLevelRGBA4444(const uint8_t* p) {
  uint32_t v = Get16(p);
  return Colour(Nibble(v >> 12), Nibble(v >> 8), Nibble(v >> 4), Nibble(v));
}

void StoreA8(uint32_t c, uint32_t, uint32_t, uint8_t* p) { p[0] = uint8_t(Alpha(c)); }
void StoreL8(uint32_t c, uint32_t, uint32_t, uint8_t* p) { p[0] = uint8_t(Luminance(c)); }
void StoreLA88(uint32_t c, uint32_t, uint32_t, uint8_t* p) {
  p[0] = uint8_t(Luminance(c));
  p[1] = uint8_t(Alpha(c));
}
void StoreRGBA8888(uint32_t c, uint32_t, uint32_t, uint8_t* p) {
  p[0] = uint8_t(Red(c));
  p[1] = uint8_t(Green(c));
  p[2] = uint8_t(Blue(c));
  p[3] = uint8_t(Alpha(c));
}
void StoreRGB565(uint32_t c, uint32_t x, uint32_t y, uint8_t* p) {
  uint32_t d = kBayer[y & 3][x & 3];
  Put16(p, (Clamp(Red(c) + (d >> 1)) >> 3) << 11 | (Clamp(Green(c) + (d >> 2)) >> 2) << 5 |
               Clamp(Blue(c) + (d >> 1)) >> 3);
}
void StoreRGBA5551(uint32_t c, uint32_t x, uint32_t y, uint8_t* p) {
  uint32_t d = kBayer[y & 3][x & 3] >> 1;
  Put16(p, (Clamp(Red(c) + d) >> 3) << 11 | (Clamp(Green(c) + d) >> 3) << 6 | (Clamp(Blue(c) + d) >> 3) << 1 |
               Alpha(c) >> 7);
}
void StoreRGBA4444(uint32_t c, uint32_t x, uint32_t y, uint8_t* p) {
  uint32_t d = kBayer[y & 3][x & 3];
  Put16(p, (Clamp(Red(c) + d) >> 4) << 12 | (Clamp(Green(c) + d) >> 4) << 8 | (Clamp(Blue(c) + d) >> 4) << 4 |
               Clamp(Alpha(c) + d) >> 4);
}

}  // namespace

// Bit replication: the field's own top bits fill the low bits, so every value keeps its
// top bits and full scale stays full scale.
uint32_t Widen(uint32_t value, int bits) {
  uint32_t b = value << (8 - bits);
  return (b | b >> bits) & 0xFF;
}

HardwareFormat FormatOfWord(uint32_t word) {
  for (const HardwareFormat& f : kFormats)
    if (f.word == word) return f;
  return {Texel::None, 0, 0};
}

HardwareFormat FormatOf(Texel texel) {
  for (const HardwareFormat& f : kFormats)
    if (f.texel == texel) return f;
  return {Texel::None, 0, 0};
}

Texel SourceTexel(uint32_t format, uint32_t type, uint32_t* bytes) {
  struct Pair {
    uint32_t format, type;  // type 0: any
    Texel texel;
    uint32_t bytes;
  };
  static const Pair kPairs[] = {
      {gl::ALPHA, 0, Texel::A8, 1},
      {gl::LUMINANCE, 0, Texel::L8, 1},
      {gl::LUMINANCE_ALPHA, 0, Texel::LA88, 2},
      {gl::RGB, gl::UNSIGNED_BYTE, Texel::RGB888, 3},
      {gl::RGB, gl::UNSIGNED_SHORT_5_6_5, Texel::RGB565, 2},
      {gl::RGBA, gl::UNSIGNED_BYTE, Texel::RGBA8888, 4},
      {gl::RGBA, gl::UNSIGNED_SHORT_4_4_4_4, Texel::RGBA4444, 2},
      {gl::RGBA, gl::UNSIGNED_SHORT_5_5_5_1, Texel::RGBA5551, 2},
      {gl::RGB8, gl::UNSIGNED_BYTE, Texel::RGB888, 3},
      {gl::RGBA8, gl::UNSIGNED_BYTE, Texel::RGBA8888, 4},
      {gl::RGB565, gl::UNSIGNED_SHORT_5_6_5, Texel::RGB565, 2},
      {gl::RGBA4, gl::UNSIGNED_SHORT_4_4_4_4, Texel::RGBA4444, 2},
      {gl::RGB5_A1, gl::UNSIGNED_SHORT_5_5_5_1, Texel::RGBA5551, 2},
  };
  for (const Pair& p : kPairs) {
    if (p.format == format && (p.type == 0 || p.type == type)) {
      if (bytes != nullptr) *bytes = p.bytes;
      return p.texel;
    }
  }
  return Texel::None;
}

ReadTexel SourceReader(Texel texel) {
  switch (texel) {
    case Texel::A8: return ReadA8;
    case Texel::L8: return ReadL8;
    case Texel::LA88: return ReadLA88;
    case Texel::RGB565: return ReadRGB565;
    case Texel::RGBA4444: return ReadSourceRGBA4444;
    case Texel::RGBA5551: return ReadRGBA5551;
    case Texel::RGBA8888: return ReadRGBA8888;
    case Texel::RGB888: return ReadRGB888;
    default: return nullptr;
  }
}

ReadTexel LevelReader(Texel texel) {
  return texel == Texel::RGBA4444 ? ReadLevelRGBA4444 : texel == Texel::RGB888 ? nullptr : SourceReader(texel);
}

StoreTexel LevelStore(Texel texel) {
  switch (texel) {
    case Texel::A8: return StoreA8;
    case Texel::L8: return StoreL8;
    case Texel::LA88: return StoreLA88;
    case Texel::RGB565: return StoreRGB565;
    case Texel::RGBA4444: return StoreRGBA4444;
    case Texel::RGBA5551: return StoreRGBA5551;
    case Texel::RGBA8888: return StoreRGBA8888;
    default: return nullptr;
  }
}

}  // namespace EGL
