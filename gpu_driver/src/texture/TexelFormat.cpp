// Texel reads, read-backs and dithered stores, one small function per layout.
#include "texture/TexelFormat.h"

#include "texture/GlEnums.h"
#include "texture/TexelOps.h"

namespace EGL {

namespace {

// Each entry pairs a stored layout with its hardware format word and bytes per texel; FormatOfWord
// and FormatOf search it linearly. RGB888 has no entry, so it can only ever be a source layout.
// ETC1 lists 8, but LevelBytes sizes ETC1 at half a byte per texel and ignores that figure.
const HardwareFormat kFormats[] = {
    {Texel::A8, 0x44400033, 1},       {Texel::L8, 0x00050033, 1},       {Texel::LA88, 0x00010064, 2},
    {Texel::RGB565, 0x21050094, 2},   {Texel::RGBA4444, 0x321000C4, 2}, {Texel::RGBA5551, 0x321000D4, 2},
    {Texel::RGBA8888, 0x012300E5, 4}, {Texel::ETC1, 0x00051002, 8},
};

using namespace texel;

// Named wrappers give the two 4-4-4-4 reads separate entries: SourceReader returns the first,
// LevelReader the second, so a stored alpha of 15 reads back as 255 while a caller's reads as 240.
uint32_t ReadRGBA4444Source(const uint8_t* p) { return ReadSourceRGBA4444(p); }
uint32_t ReadRGBA4444Level(const uint8_t* p) { return ReadLevelRGBA4444(p); }

// The position's dither value for the stores that take one.
template <void (*Store)(uint32_t, uint32_t, uint8_t*)>
void AtPosition(uint32_t c, uint32_t x, uint32_t y, uint8_t* p) {
  // Only the low two bits of x and y index the table, so the pattern repeats every 4 texels; x=5,
  // y=2 gives kBayer[2][1] = 11. Stores that ignore d still go through here so every store has the
  // StoreTexel signature.
  Store(c, kBayer[y & 3][x & 3], p);
}
}  // namespace

// Bit replication: the field's own top bits fill the low bits, so every value keeps its
// top bits and full scale stays full scale.
uint32_t Widen(uint32_t value, int bits) {
  // For bits=5, value 16: 16 << 3 = 128, 128 >> 5 = 4, result 132; value 31 gives 248 | 7 = 255.
  uint32_t b = value << (8 - bits);
  return (b | b >> bits) & 0xFF;
}

// The first entry with an equal word wins; an unknown word yields texel None with zero bytes,
// which callers test before using the bytes.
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

// Entries are tried in order; a type of 0 matches any type, so ALPHA, LUMINANCE and
// LUMINANCE_ALPHA ignore it. RGBA with UNSIGNED_SHORT_4_4_4_4 gives RGBA4444 and writes 2 to
// bytes; on no match bytes is left untouched.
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
    case Texel::RGBA4444: return ReadRGBA4444Source;
    case Texel::RGBA5551: return ReadRGBA5551;
    case Texel::RGBA8888: return ReadRGBA8888;
    case Texel::RGB888: return ReadRGB888;
    default: return nullptr;
  }
}

ReadTexel LevelReader(Texel texel) {
  // Stored levels never hold RGB888, so it has no level reader; 4-4-4-4 reads back with full-scale
  // alpha, and every other layout shares its source reader.
  return texel == Texel::RGBA4444 ? ReadRGBA4444Level : texel == Texel::RGB888 ? nullptr : SourceReader(texel);
}

// No store exists for RGB888 or ETC1, so CopyHalf refuses a destination in either layout.
StoreTexel LevelStore(Texel texel) {
  switch (texel) {
    case Texel::A8: return AtPosition<StoreA8>;
    case Texel::L8: return AtPosition<StoreL8>;
    case Texel::LA88: return AtPosition<StoreLA88>;
    case Texel::RGB565: return AtPosition<StoreRGB565>;
    case Texel::RGBA4444: return AtPosition<StoreRGBA4444>;
    case Texel::RGBA5551: return AtPosition<StoreRGBA5551>;
    case Texel::RGBA8888: return AtPosition<StoreRGBA8888>;
    default: return nullptr;
  }
}

}  // namespace EGL
