// Measuring and drawing strings: lines split at '\n', each laid out by the selected font,
// turned by the rotation around the drawing position and blended into the surface.
#include <algorithm>

#include "Font.h"

namespace Plovix {
namespace Tessel {

namespace {

template <typename Each>
void ForEachLine(const CString& text, Each each) {
  CString::size_type start = 0;
  for (int index = 0;; ++index) {
    const CString::size_type end = text.find('\n', start);
    each(index, text.substr(start, end == CString::npos ? CString::npos : end - start));
    if (end == CString::npos) return;
    start = end + 1;
  }
}

// (u, v) from the drawing position, x right and y down, turned by quarter turns
// counter-clockwise on the screen.
void Turn(unsigned rotation, int u, int v, int& dx, int& dy) {
  switch (rotation & 3) {
    case 0:
      dx = u;
      dy = v;
      break;
    case 1:
      dx = v;
      dy = -u;
      break;
    case 2:
      dx = -u;
      dy = -v;
      break;
    default:
      dx = -v;
      dy = u;
      break;
  }
}

class SurfacePlot : public GlyphPlot {
 public:
  SurfacePlot(const tFontSurf& surface, int x, int y, unsigned rotation, uint32_t argb)
      : mSurface(surface), mX(x), mY(y), mRotation(rotation), mArgb(argb) {}
  void SetBaseline(int baseline) { mBaseline = baseline; }
  void Plot(int u, int v, int coverage) override {
    int dx, dy;
    Turn(mRotation, u, mBaseline + v, dx, dy);
    font_host::Blend(mSurface, mX + dx, mY + dy, coverage, mArgb);
  }

 private:
  const tFontSurf& mSurface;
  int mX, mY;
  unsigned mRotation;
  uint32_t mArgb;
  int mBaseline = 0;  // down from the first line's top
};

bool Usable(const tFontSurf* s) {
  return s && s->buffer && s->format == kPixelFormatARGB8888 && s->width > 0 && s->height > 0 &&
         s->pitch >= s->width * 4;
}

}  // namespace

tErrType CFontMPI::GetStringRect(const CString& text, tRect* rect) const {
  std::lock_guard<std::mutex> hold(mLock);
  const Loaded* loaded = selected();
  if (!loaded || !rect) return kInvalidParamErr;
  const int lineDistance = loaded->font->Metrics().height;
  int right = 0, top = 0, bottom = 0;
  ForEachLine(text, [&](int index, const CString& line) {
    const tRect r = loaded->font->LineRect(line);
    right = std::max(right, static_cast<int>(r.right));
    top = std::max(top, r.top - index * lineDistance);
    bottom = std::min(bottom, r.bottom - index * lineDistance);
  });
  *rect = tRect{0, static_cast<int16_t>(right), static_cast<int16_t>(top), static_cast<int16_t>(bottom)};
  return kNoErr;
}

bool CFontMPI::DrawString(const CString& text, int& x, int& y, tFontSurf* surface, unsigned long) {
  std::lock_guard<std::mutex> hold(mLock);
  const Loaded* loaded = selected();
  font_host::RecordDraw(Host::FontDraw{surface ? surface->buffer : nullptr, x, y, text.raw(), mAttr.color,
                                       loaded ? loaded->size : 0, mRotation});
  if (!loaded || !Usable(surface)) return false;
  const tFontMetrics m = loaded->font->Metrics();
  SurfacePlot plot(*surface, x, y, mRotation, static_cast<uint32_t>(mAttr.color));
  int pen = 0, top = 0;  // along the last line and down to its top, before turning
  ForEachLine(text, [&](int index, const CString& line) {
    top = index * m.height;
    plot.SetBaseline(top + m.ascent);
    pen = loaded->font->DrawLine(line, plot);
  });
  int dx, dy;
  Turn(mRotation, pen, top, dx, dy);
  x += dx;
  y += dy;
  return true;
}

}  // namespace Tessel
}  // namespace Plovix
