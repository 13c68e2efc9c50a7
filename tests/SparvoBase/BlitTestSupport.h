// Small blit-buffer fixtures in any format, and reading their pixels.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <SparvoBase/BlitBuffer.h>
#include "Plovix/Tessel/Host/CoreControl.h"

namespace blittest {

inline int BytesPerPixel(int format) {
  switch (format) {
    case Plovix::Tessel::kPixelFormatARGB8888: return 4;
    case Plovix::Tessel::kPixelFormatRGB888: return 3;
    default: return 2;  // ARGB4444, RGB565, and YUV420's row of luma plus chroma halves
  }
}

// A buffer of that format, every byte set to fill (YUV420: pitch twice the width).
inline CBlitBuffer Make(int format, int width, int height, unsigned char fill = 0) {
  CBlitBuffer b;
  b.width = width;
  b.height = height;
  b.format = format;
  b.pitch = width * BytesPerPixel(format);
  b.ownedPixels.reset(new unsigned char[static_cast<size_t>(b.pitch) * height]);
  b.pixels = b.ownedPixels.get();
  std::memset(b.pixels, fill, static_cast<size_t>(b.pitch) * height);
  return b;
}

// Sets every pixel of a packed buffer to the same bytes.
inline void FillPixels(CBlitBuffer& b, const std::vector<unsigned char>& px) {
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) std::memcpy(b.pixels + y * b.pitch + x * px.size(), px.data(), px.size());
  }
}

// An ARGB8888 pixel as 0xAARRGGBB.
inline uint32_t Argb(const CBlitBuffer& b, int x, int y) {
  const unsigned char* p = b.pixels + y * b.pitch + x * 4;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline std::vector<unsigned char> At(const CBlitBuffer& b, int x, int y) {
  const int n = BytesPerPixel(b.format);
  const unsigned char* p = b.pixels + y * b.pitch + x * n;
  return std::vector<unsigned char>(p, p + n);
}

inline std::string Bytes(const CBlitBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.pixels), static_cast<size_t>(b.pitch) * b.height);
}

// The assertion texts reported so far, without their " (line n in file)" tails.
inline std::vector<std::string> Asserts() {
  std::vector<std::string> out;
  for (const std::string& t : Plovix::Tessel::Host::CapturedAsserts()) out.push_back(t.substr(0, t.rfind(" (line ")));
  return out;
}

inline std::vector<unsigned char> Word(unsigned w) {
  return {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8)};
}

// The colour (r, g, b, a) = (0x12, 0x34, 0x56, 0x78) in each packed format: every pixel
// before, the colour stored, and the colour blended over before. A fill of that colour and a
// copy of a pixel of it give the same.
struct PackedCase {
  int format;
  std::vector<unsigned char> before, stored, blended;
};
const PackedCase kPacked[] = {
    {Plovix::Tessel::kPixelFormatARGB4444, Word(0xF8C4), Word(0x7135), Word(0xF474)},
    {Plovix::Tessel::kPixelFormatRGB565, Word(0xA50A), Word(0x11AA), Word(0x5B6A)},
    {Plovix::Tessel::kPixelFormatARGB8888,
     {0x40, 0x80, 0xC0, 0x80},
     {0x56, 0x34, 0x12, 0x78},
     {0x39, 0x3A, 0x3B, 0xBC}},
    {Plovix::Tessel::kPixelFormatRGB888, {0x40, 0x80, 0xC0}, {0x56, 0x34, 0x12}, {0x4A, 0x5C, 0x6E}},
};

}  // namespace blittest
