// Shared pieces of the texture tests: a GL context for the library, a full-surface textured
// quad, and the sample formulas of the PNG fixture script (png_fixtures.py).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <Sparvo2D/CGraphics2D.h>
#include "FrameReadBack.h"

namespace texturetest {

constexpr int kSurfaceWidth = 64;
constexpr int kSurfaceHeight = 48;

// CGraphics2D::init on a 64 x 48 surface cleared to opaque black.
void InitContext();
// Draws the texture over the whole surface (t = 0 at the top) with blending off, so that
// every texel's colour and alpha read back as they are; alpha 0 is discarded by the alpha test.
void DrawTexture(uint32_t textureId);
// Compares every pixel of a frame drawn by DrawTexture with the texel (column, row from the
// top) of the w x h texture that nearest sampling gives it; reports the first difference.
void ExpectEveryPixel(const gltest::Image& frame, int w, int h,
                      const std::function<gltest::Rgba(int column, int row)>& texel);

struct FixtureCase {
  std::string name;  // file name under Folder()
  int type;          // PNG colour type
  int depth;
  int width;
  int height;
  int palette = 0;  // PLTE entries
  int trns = 0;     // tRNS entries
  bool interlace = false;
  std::string damage = "none";  // truncate, crc, notpng, or an oversized chunk's name
};
// The device folder of the fixtures.
std::string Folder();
// Writes the fixtures with python3 under the device root; false when the script fails.
bool MakePNGs(const std::vector<FixtureCase>& cases);

// Whether an SDK assertion so far holds the text; how often a debug line was written whole.
bool Asserted(const std::string& text);
int AssertCount(const std::string& text);  // how many SDK assertions so far hold the text
int Logged(const std::string& line);

// The formulas of the fixture script.
gltest::Rgba PaletteEntry(int i, int trnsCount);  // alpha 255 beyond the tRNS entries
int PaletteIndex(int x, int y, int palette, int depth);
gltest::Rgba Sample(int x, int y);

}  // namespace texturetest
