// Box fonts for layout tests and their registry.
#include <algorithm>
#include <map>
#include <mutex>

#include "Font.h"

namespace Plovix {
namespace Tessel {
namespace font_host {
namespace {

// gBoxFontLock guards gBoxFonts, which maps a resolved path to its metrics; registering a path
// again replaces them.
std::mutex gBoxFontLock;
std::map<std::string, Host::BoxFontMetrics> gBoxFonts;

class BoxFont : public CFontMPI::Font {
 public:
  // Keeps its own copy of the metrics, so a later RegisterBoxFont does not change a font already
  // loaded.
  explicit BoxFont(Host::BoxFontMetrics m) : mMetrics(m) {}

  tFontMetrics Metrics() const override {
    return tFontMetrics{static_cast<short>(mMetrics.ascent), static_cast<short>(mMetrics.descent),
                        static_cast<short>(mMetrics.lineDistance), static_cast<short>(mMetrics.advance)};
  }

  tRect LineRect(const CString& line) override {
    // Example: advance 8, ascent 10, line "a b" gives right 24 and top 10; a line of only spaces,
    // or an empty one, has top 0.
    const bool ink = std::any_of(line.begin(), line.end(), [](gunichar c) { return c != ' '; });
    return tRect{0, static_cast<short>(mMetrics.advance * static_cast<int>(line.size())),
                 static_cast<short>(ink ? mMetrics.ascent : 0), 0};
  }

  int DrawLine(const CString& line, GlyphPlot& plot) override {
    int pen = 0;
    for (gunichar c : line) {
      // Each non-space glyph fills rows -ascent to -1 (above the baseline) and columns pen to
      // pen+advance-2: with advance 8, columns 0 to 6, leaving column 7 blank.
      if (c != ' ')
        for (int v = -mMetrics.ascent; v < 0; ++v)
          for (int u = pen; u < pen + mMetrics.advance - 1; ++u) plot.Plot(u, v, 255);
      pen += mMetrics.advance;
    }
    return pen;
  }

 private:
  Host::BoxFontMetrics mMetrics;
};

}  // namespace

std::unique_ptr<CFontMPI::Font> LoadBox(const std::string& path) {
  std::lock_guard<std::mutex> hold(gBoxFontLock);
  const auto found = gBoxFonts.find(path);
  // Null sends LoadFont on to read the file as a FreeType font.
  if (found == gBoxFonts.end()) return nullptr;
  return std::unique_ptr<CFontMPI::Font>(new BoxFont(found->second));
}

}  // namespace font_host

namespace Host {

void RegisterBoxFont(const std::string& path, BoxFontMetrics metrics) {
  std::lock_guard<std::mutex> hold(font_host::gBoxFontLock);
  font_host::gBoxFonts[path] = metrics;
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
