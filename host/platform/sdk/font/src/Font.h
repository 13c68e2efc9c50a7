// The two kinds of font behind a handle (FreeType faces and the tests' box fonts) and the
// service's process-wide helpers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Plovix/Tessel/FontMPI.h"
#include "Plovix/Tessel/Host/FontControl.h"

namespace Plovix {
namespace Tessel {

// Receives the inked pixels of a line: u right from the pen's start, v down from the baseline.
class GlyphPlot {
 public:
  virtual void Plot(int u, int v, int coverage) = 0;

 protected:
  ~GlyphPlot() = default;
};

class CFontMPI::Font {
 public:
  virtual ~Font() = default;
  virtual tFontMetrics Metrics() const = 0;
  // One line without '\n': x right from the pen, y up from the baseline.
  virtual tRect LineRect(const CString& line) = 0;
  // Plots one line's pixels; returns its advance.
  virtual int DrawLine(const CString& line, GlyphPlot& plot) = 0;
};

namespace font_host {

// A FreeType face of the file's bytes at `size` pixels; null when they are no font.
std::unique_ptr<CFontMPI::Font> LoadFreeType(std::string bytes, int size);
// The box font registered for this path, or null.
std::unique_ptr<CFontMPI::Font> LoadBox(const std::string& path);

// The name as a path: relative names are taken from the resource folder.
std::string Resolve(const std::string& name);
void SetResourcePath(const CPath& path);
CPath ResourcePath();

// Handles are unique over the process, so one object never takes another's for its own.
tFontHndl NewHandle();
void CountFont(int delta);
void RecordDraw(Host::FontDraw draw);

// Lays one pixel of coverage (0..255) in the colour over the surface's pixel (kept colours
// are not premultiplied): exactly the colour where the pixel was transparent.
void Blend(const tFontSurf& surface, int x, int y, int coverage, uint32_t argb);

}  // namespace font_host
}  // namespace Tessel
}  // namespace Plovix
