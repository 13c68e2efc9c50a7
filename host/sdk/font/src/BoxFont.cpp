// Box fonts for layout tests, their registry, and the record of drawn strings.
#include <algorithm>
#include <map>
#include <mutex>

#include "Font.h"
#include "Plovix/Tessel/Host/FontControl.h"

namespace Plovix {
namespace Tessel {
namespace font_host {
namespace {

// This one lock guards the registry, the drawn-string log and the live-font count below.
std::mutex gLock;
// Box metrics by the exact path string tests register them under.
std::map<std::string, Host::BoxFontMetrics> gBoxFonts;
std::vector<Host::DrawnString> gDrawn;
int gLiveFonts = 0;

// Draws every character except a space as a solid block, so tests can check layout without real
// glyphs.
class BoxFont : public CFontMPI::Font {
 public:
  explicit BoxFont(Host::BoxFontMetrics m) : mMetrics(m) {}

  tFontMetrics Metrics() const override {
    return tFontMetrics{static_cast<short>(mMetrics.ascent), static_cast<short>(mMetrics.descent),
                        static_cast<short>(mMetrics.lineDistance), static_cast<short>(mMetrics.advance)};
  }

  tRect StringRect(const CString& text) override {
    // The width is advance times the number of characters. The height is the ascent if any
    // character is not a space, else 0. Example: advance 6 and "ab " give width 18.
    const bool ink = std::any_of(text.begin(), text.end(), [](gunichar c) { return c != ' '; });
    return tRect{0, static_cast<short>(mMetrics.advance * static_cast<int>(text.size())),
                 static_cast<short>(ink ? mMetrics.ascent : 0), 0};
  }

  // Each non-space character fills the rows from baseline minus ascent up to the row before the
  // baseline. It fills advance minus one columns, leaving a one-pixel gap. Example: advance 6 at x
  // 10 fills columns 10 to 14, and the pen moves to 16; a space only moves the pen.
  int Draw(const CString& text, int x, int baseline, const tFontSurf& surface, uint32_t argb) override {
    for (gunichar c : text) {
      if (c != ' ')
        for (int row = baseline - mMetrics.ascent; row < baseline; ++row)
          for (int column = x; column < x + mMetrics.advance - 1; ++column) Blend(surface, column, row, 255, argb);
      x += mMetrics.advance;
    }
    return x;
  }

 private:
  Host::BoxFontMetrics mMetrics;
};

}  // namespace

std::unique_ptr<CFontMPI::Font> LoadBox(const std::string& path) {
  std::lock_guard<std::mutex> hold(gLock);
  const auto found = gBoxFonts.find(path);
  if (found == gBoxFonts.end()) return nullptr;
  // The font gets its own copy of the metrics, so registering the path again later does not change
  // fonts already loaded. An unregistered path gives null.
  return std::unique_ptr<CFontMPI::Font>(new BoxFont(found->second));
}

void RecordDrawn(const CString& text, int x, int y) {
  std::lock_guard<std::mutex> hold(gLock);
  gDrawn.push_back(Host::DrawnString{text.raw(), x, y});
}

// Callers pass +1 or -1. The sum is what LiveFonts reports.
void CountFont(int delta) {
  std::lock_guard<std::mutex> hold(gLock);
  gLiveFonts += delta;
}

}  // namespace font_host

namespace Host {

// Registering a path again replaces its metrics for later loads.
void RegisterBoxFont(const std::string& path, BoxFontMetrics metrics) {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  font_host::gBoxFonts[path] = metrics;
}

// Returns a copy, so the caller can inspect it while drawing goes on.
std::vector<DrawnString> DrawnStrings() {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  return font_host::gDrawn;
}

void ClearDrawnStrings() {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  font_host::gDrawn.clear();
}

int LiveFonts() {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  return font_host::gLiveFonts;
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
