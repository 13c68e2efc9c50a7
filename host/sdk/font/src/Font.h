// The two kinds of font behind a handle: FreeType faces and the tests' box fonts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Plovix/Tessel/FontMPI.h"

namespace Plovix {
namespace Tessel {

class CFontMPI::Font {
 public:
  virtual ~Font() = default;
  virtual tFontMetrics Metrics() const = 0;
  virtual tRect StringRect(const CString& text) = 0;
  // Draws the line with its baseline at row `baseline` (y down) from pen x; returns the pen
  // after the line.
  virtual int Draw(const CString& text, int x, int baseline, const tFontSurf& surface, uint32_t argb) = 0;
};

namespace font_host {

// A FreeType face of the file's bytes at `size` pixels; null when they are no font.
std::unique_ptr<CFontMPI::Font> LoadFreeType(std::string bytes, int size);
// The box font registered for this path, or null.
std::unique_ptr<CFontMPI::Font> LoadBox(const std::string& path);
void RecordDrawn(const CString& text, int x, int y);
void CountFont(int delta);

// Lays one pixel of coverage (0..255) in the colour: the more opaque coverage wins.
void Blend(const tFontSurf& surface, int x, int y, int coverage, uint32_t argb);

}  // namespace font_host
}  // namespace Tessel
}  // namespace Plovix
