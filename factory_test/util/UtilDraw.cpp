// CUtil: layer fills, the graduated pattern and text lines.
#include "util/Util.h"

#include <cstdint>
#include <cstring>

#include "globals/Globals.h"

using Plovix::Tessel::CFontMPI;
using Plovix::Tessel::tFontMetrics;
using Plovix::Tessel::tFontSurf;

namespace {
// One row of 32-bit pixels; memset when the four bytes agree (black, white), else word stores.
inline void FillRow(unsigned char* row, int width, uint32_t value) {
  const unsigned char b = static_cast<unsigned char>(value);
  // The fast path applies only when all four bytes of the pixel are equal: 0xFFFFFFFF uses memset,
  // but 0xFF000000 does not match its low byte repeated and uses word stores.
  if (value == b * 0x01010101u) {
    memset(row, b, static_cast<size_t>(width) * 4);
    return;
  }
  // Four pixels per 16-byte store (a vector on every target), eight stores a turn; the
  // copies compile to plain stores at any alignment.
  typedef uint32_t Quad __attribute__((vector_size(16)));
  const Quad quad = {value, value, value, value};
  size_t bytes = static_cast<size_t>(width) * 4;
  // Each turn covers 128 bytes, or 32 pixels. Width 37 is 148 bytes: one turn, then one 16-byte
  // store, then one 4-byte pixel. bytes is always a multiple of 4, so the last loop ends at
  // exactly 0.
  for (; bytes >= 128; bytes -= 128, row += 128) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) memcpy(row + 16 * i, &quad, 16);
  }
  for (; bytes >= 16; bytes -= 16, row += 16) memcpy(row, &quad, 16);
  for (; bytes > 0; bytes -= 4, row += 4) memcpy(row, &value, 4);
}

// Packs an opaque pixel as 0xAARRGGBB from its blue, green and red parts.
inline uint32_t Bgra(unsigned b, unsigned g, unsigned r) { return 0xFF000000u | (r << 16) | (g << 8) | b; }
}  // namespace

void CUtil::MakeSolidColor(int width, int height, int pitch, unsigned char* pixels, unsigned long color, int firstRow) {
  // Nothing is drawn for null pixels, a width of 0 or less, or a firstRow outside 0 to height - 1.
  if (pixels == nullptr || width <= 0 || firstRow < 0 || firstRow >= height) return;
  const uint32_t value = static_cast<uint32_t>(color);
  // When pitch equals the row's bytes, the rows are filled as one long run. The INT32_MAX check
  // keeps the pixel count within FillRow's int; past it, the fill goes row by row.
  if (pitch == width * 4) {  // rows back to back: one run
    const size_t rows = static_cast<size_t>(height - firstRow);
    unsigned char* start = pixels + static_cast<size_t>(firstRow) * pitch;
    if (rows * width <= static_cast<size_t>(INT32_MAX)) {
      FillRow(start, static_cast<int>(rows * width), value);
      return;
    }
  }
  for (int r = firstRow; r < height; ++r) FillRow(pixels + static_cast<size_t>(r) * pitch, width, value);
}

void CUtil::MakeGraduatedPattern(int width, int height, int pitch, unsigned char* pixels) {
  if (pixels == nullptr || width <= 0) return;
  // The quarters come from gHeight, not from the height argument.
  const int H = gHeight, Q = H / 4;
  if (Q <= 0) return;  // no screen size yet: no quarter to ramp over
  for (int r = 0; r < height; ++r) {
    // The ramp restarts in each quarter. With gHeight 480, Q is 120: row 60 gives 127, and row 150
    // gives 318 % 256 = 62.
    const unsigned v = static_cast<unsigned>((255 * r / Q) % 256);
    uint32_t color;
    if (r < Q) {
      color = Bgra(v, v, v);
    } else if (r < H / 2) {
      color = Bgra(v, 0, 0);
    } else if (r == H / 2 || r == 3 * H / 4) {
      color = Bgra(0, 0, 0);
    } else if (r < 3 * H / 4) {
      color = Bgra(0, v, 0);
    } else {
      color = Bgra(0, 0, v);
    }
    FillRow(pixels + static_cast<size_t>(r) * pitch, width, color);
  }
}

void CUtil::EraseLine(CFontMPI& font, tFontSurf& surface, int line, unsigned long color, int count) {
  tFontMetrics metrics = {};
  font.GetFontMetrics(&metrics);
  const int h = metrics.height;
  int last = h * (line + count);
  if (last > surface.height) last = surface.height;  // never below the layer
  MakeSolidColor(surface.width, last, surface.pitch, surface.buffer, color, h * line);
}

void CUtil::DisplayLine(CFontMPI& font, tFontSurf& surface, Glib::ustring& text, int line, unsigned long background,
                        unsigned long foreground, int count) {
  EraseLine(font, surface, line, background, count);
  tFontMetrics metrics = {};
  font.GetFontMetrics(&metrics);
  font.SetFontColor(foreground);
  // y is the top of the band that was just erased.
  int x = 0, y = line * metrics.height;
  font.DrawString(text, x, y, &surface, 0);
}

void CUtil::DispError(CFontMPI& font, tFontSurf& surface, Glib::ustring text, int line, unsigned long background,
                      int count) {
  EraseLine(font, surface, line, background, count);
  // Draws through gUtil when it is set, else through this object.
  CUtil* util = gUtil != nullptr ? gUtil : this;
  // DisplayLine erases the same lines again in opaque black and draws the text in opaque red,
  // whatever background was passed.
  util->DisplayLine(font, surface, text, line, 0xff000000, 0xffff0000, count);
  mDebug.DebugOut(Plovix::Tessel::kDbgLvlImportant, "%s\n", text.c_str());
}
