// The service's process-wide state: resource folder, handle numbers, the count of loaded
// fonts and the draw log; and the pixel blend.
#include <atomic>
#include <mutex>

#include "Font.h"

namespace Plovix {
namespace Tessel {
namespace font_host {
namespace {

// gLock guards the resource folder, the draw log and the loaded count; handles use an atomic
// instead.
std::mutex gLock;
CPath gResourcePath;
std::vector<Host::FontDraw> gDraws;
int gLoaded = 0;
// Starts at 1 and NewHandle returns the value before incrementing, so 0 (kInvalidFontHndl) is not
// handed out.
std::atomic<tFontHndl> gNextHandle{1};

}  // namespace

std::string Resolve(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  // ResourcePath takes gLock itself, so Resolve must not be called with gLock held.
  std::string folder = ResourcePath().raw();
  // Example: folder "fonts" and name "a.ttf" give "fonts/a.ttf"; an empty folder leaves "a.ttf"
  // unchanged.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

void SetResourcePath(const CPath& path) {
  std::lock_guard<std::mutex> hold(gLock);
  gResourcePath = path;
}

CPath ResourcePath() {
  std::lock_guard<std::mutex> hold(gLock);
  return gResourcePath;
}

tFontHndl NewHandle() { return gNextHandle++; }

void CountFont(int delta) {
  std::lock_guard<std::mutex> hold(gLock);
  gLoaded += delta;
}

void RecordDraw(Host::FontDraw draw) {
  std::lock_guard<std::mutex> hold(gLock);
  gDraws.push_back(std::move(draw));
}

void Blend(const tFontSurf& surface, int x, int y, int coverage, uint32_t argb) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height || coverage <= 0) return;
  const int alpha = coverage * static_cast<int>(argb >> 24) / 255;
  // Also keeps out a zero divisor: with alpha 0 over a transparent pixel, out would be 0.
  if (alpha == 0) return;
  unsigned char* p = surface.buffer + static_cast<size_t>(y) * surface.pitch + static_cast<size_t>(x) * 4;
  const int below = p[3] * (255 - alpha);  // the old pixel's share, times 255
  const int out = alpha * 255 + below;     // the new alpha, times 255
  const int source[3] = {static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                         static_cast<int>((argb >> 16) & 0xFF)};
  for (int i = 0; i < 3; ++i)
    p[i] = static_cast<unsigned char>((source[i] * alpha * 255 + p[i] * below + out / 2) / out);
  // Rounds out back to 0..255: alpha 128 over an opaque pixel gives out 65025 and alpha 255; over
  // a transparent one, 128.
  p[3] = static_cast<unsigned char>((out + 127) / 255);
}

}  // namespace font_host

namespace Host {

std::vector<FontDraw> FontDraws() {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  return font_host::gDraws;
}

void ClearFontDraws() {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  font_host::gDraws.clear();
}

std::vector<DrawnString> DrawnStrings() {
  std::vector<DrawnString> drawn;
  for (const FontDraw& d : FontDraws()) drawn.push_back(DrawnString{d.text, d.x, d.y});
  return drawn;
}

// Same log as FontDraws: clearing one clears the other.
void ClearDrawnStrings() { ClearFontDraws(); }

int LoadedFonts() {
  std::lock_guard<std::mutex> hold(font_host::gLock);
  return font_host::gLoaded;
}

int LiveFonts() { return LoadedFonts(); }

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
