// Texel layouts: the hardware formats of a level and the caller's pixel layouts, with the
// per-format read and store functions chosen once per upload.
#pragma once
#include <cstdint>

namespace EGL {

enum class Texel { None, A8, L8, LA88, RGB565, RGBA4444, RGBA5551, RGBA8888, RGB888, ETC1 };

// Colours: red bits 0-7, green 8-15, blue 16-23, alpha 24-31.
using ReadTexel = uint32_t (*)(const uint8_t* texel);
using StoreTexel = void (*)(uint32_t colour, uint32_t x, uint32_t y, uint8_t* texel);

struct HardwareFormat {
  Texel texel;
  uint32_t word;
  uint16_t bytesPerTexel;
};

// The hardware format of a format word; texel None for an unknown word.
HardwareFormat FormatOfWord(uint32_t word);
HardwareFormat FormatOf(Texel texel);
// The caller's layout of a (format, type) pair; None when the pair is not accepted.
Texel SourceTexel(uint32_t format, uint32_t type, uint32_t* bytes);
// Reads a caller's texel; reads back a stored texel; stores with the 4x4 ordered dither.
ReadTexel SourceReader(Texel texel);
ReadTexel LevelReader(Texel texel);
StoreTexel LevelStore(Texel texel);
// Widens an n-bit field (5 or 6) to 8 bits, keeping its top bits.
uint32_t Widen(uint32_t value, int bits);

}  // namespace EGL
