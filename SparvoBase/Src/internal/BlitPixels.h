// Pixel arithmetic of the blit buffer: the stored colour and the blend of each format, the
// YUV conversion and the YUV420 plane addresses. All integer, as the formulas fix them.
#pragma once
#include <cstdint>

namespace blit {

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void Store16(uint8_t* p, unsigned w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
}

// Stored colours.
inline unsigned Pack4444(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (a >> 4) << 12 | (r >> 4) << 8 | (g & 0xF0) | (b >> 4);
}
inline unsigned Pack565(unsigned r, unsigned g, unsigned b) { return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3); }

// ARGB4444 blend (full weight 255): d and A are the destination's widened channels.
inline unsigned Blend4444(unsigned word, unsigned r, unsigned g, unsigned b, unsigned a) {
  const unsigned w = 255 - a;
  const unsigned A = (word >> 12) << 4, R = (word >> 8 & 0xF) << 4, G = (word >> 4 & 0xF) << 4, B = (word & 0xF) << 4;
  const unsigned nr = (R * w + r * a) / 4080, ng = (G * w + g * a) / 4080, nb = (B * w + b * a) / 4080;
  const unsigned na = (a + A * w / 255) / 16;
  return na << 12 | nr << 8 | ng << 4 | nb;
}

// RGB565 blend (full weight 256).
inline unsigned Blend565(unsigned word, unsigned r, unsigned g, unsigned b, unsigned a) {
  const unsigned w = 256 - a;
  const unsigned R = (word >> 11) << 3, G = (word >> 5 & 0x3F) << 2, B = (word & 0x1F) << 3;
  return ((R * w + r * a) >> 11) << 11 | ((G * w + g * a) >> 10) << 5 | ((B * w + b * a) >> 11);
}

// ARGB8888 blend into bytes B, G, R, A: the destination weighs by its own alpha.
inline void Blend8888(uint8_t* p, unsigned r, unsigned g, unsigned b, unsigned a) {
  const unsigned k = (p[3] * (256 - a)) >> 8;
  p[0] = static_cast<uint8_t>((p[0] * k + b * a) >> 8);
  p[1] = static_cast<uint8_t>((p[1] * k + g * a) >> 8);
  p[2] = static_cast<uint8_t>((p[2] * k + r * a) >> 8);
  p[3] = static_cast<uint8_t>(a + k);
}

// One 8-bit channel at full weight 256 (RGB888 and YUV420).
inline uint8_t Mix256(unsigned d, unsigned s, unsigned a) { return static_cast<uint8_t>((d * (256 - a) + s * a) >> 8); }

// YUV from 8-bit RGB (arithmetic shifts, low 8 bits kept).
inline uint8_t ToY(int r, int g, int b) { return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
inline uint8_t ToU(int r, int g, int b) {
  return static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
inline uint8_t ToV(int r, int g, int b) { return static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

// YUV420 planes: luma in the left half of each row; U in the right half of the upper rows,
// V in the right half of the lower rows, one sample per 2x2 block.
inline uint8_t* LumaAt(uint8_t* pixels, int pitch, int x, int y) { return pixels + y * pitch + x; }
inline uint8_t* UAt(uint8_t* pixels, int pitch, int x, int y) { return pixels + pitch / 2 + (y / 2) * pitch + x / 2; }
inline uint8_t* VAt(uint8_t* pixels, int pitch, int height, int x, int y) {
  return pixels + (height / 2) * pitch + pitch / 2 + (y / 2) * pitch + x / 2;
}

}  // namespace blit
