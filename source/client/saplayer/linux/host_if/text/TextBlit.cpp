// Device text helpers: 16-bit names to bytes, and the coverage blend.
#include "text/TextBlit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "SIPlayerGraphics.h"

char* UTF16ToChar(const char* text, int count) {
  // Null text counts as empty and gives a one-byte array holding only the terminator.
  if (text == nullptr || count < 0) count = 0;
  char* out = new (std::nothrow) char[static_cast<size_t>(count) + 1];
  if (out == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    uint16_t unit;
    // memcpy reads the unit in host byte order and does not need text to be 2-byte aligned.
    std::memcpy(&unit, text + 2 * static_cast<size_t>(i), sizeof(unit));
    out[i] = static_cast<char>(unit & 0xFF);
  }
  out[count] = '\0';
  return out;
}

void BlitToFrameBuf(FI_TextInfo* info, unsigned char* coverage, int left, int top, int glyphWidth, int glyphRows,
                    void* target, int width, int height) {
  if (info == nullptr || coverage == nullptr || target == nullptr || glyphWidth <= 0 || glyphRows <= 0) return;
  // This is the glyph's top-left in target coordinates: the origin plus the bitmap offset.
  const long x0 = static_cast<long>(info->mX) + left;
  const long y0 = static_cast<long>(info->mY) + top;
  // The drawn span is the half-open intersection of the glyph, the clip rectangle and the target.
  // With mX 10, left -2, glyphWidth 8, clip right 12 and target width 100, x0 is 8 and columns 8
  // to 11 are drawn. An empty intersection skips the loops.
  const long xBegin = std::max({x0, static_cast<long>(info->mClipLeft), 0L});
  const long xEnd = std::min({x0 + glyphWidth, static_cast<long>(info->mClipRight), static_cast<long>(width)});
  const long yBegin = std::max({y0, static_cast<long>(info->mClipTop), 0L});
  const long yEnd = std::min({y0 + glyphRows, static_cast<long>(info->mClipBottom), static_cast<long>(height)});
  const uint32_t red = info->mRed, green = info->mGreen, blue = info->mBlue;
  uint32_t* pixels = static_cast<uint32_t*>(target);
  for (long y = yBegin; y < yEnd; ++y) {
    // Each row starts at the glyph's first visible column, skipping the parts clipped off at the
    // left and top.
    const unsigned char* src = coverage + (y - y0) * glyphWidth + (xBegin - x0);
    uint32_t* dst = pixels + y * static_cast<long>(width) + xBegin;
    for (long x = xBegin; x < xEnd; ++x, ++src, ++dst) {
      const uint32_t a = *src;
      // Zero coverage leaves the target pixel untouched.
      if (a == 0) continue;
      const uint32_t p = *dst;
      // Each channel is the text colour weighted by coverage plus the old channel weighted by 255
      // minus coverage, each product shifted down by 8. Alpha adds coverage to the old alpha's
      // remaining share, so it stays below 256.
      const uint32_t keep = 255 - a;
      const uint32_t alpha = a + (((p >> 24) * keep) >> 8);
      const uint32_t r = ((a * red) >> 8) + ((((p >> 16) & 0xFF) * keep) >> 8);
      const uint32_t g = ((a * green) >> 8) + ((((p >> 8) & 0xFF) * keep) >> 8);
      const uint32_t b = ((a * blue) >> 8) + (((p & 0xFF) * keep) >> 8);
      *dst = (alpha << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

bool BlitWindow(const FI_TextInfo* info, int width, int height, long* left, long* top, long* right, long* bottom) {
  if (info == nullptr) return false;
  *left = std::max(static_cast<long>(info->mClipLeft), 0L) - info->mX;
  *right = std::min(static_cast<long>(info->mClipRight), static_cast<long>(width)) - info->mX;
  *top = std::max(static_cast<long>(info->mClipTop), 0L) - info->mY;
  *bottom = std::min(static_cast<long>(info->mClipBottom), static_cast<long>(height)) - info->mY;
  // Subtracting the origin makes the window comparable with glyph offsets; it is empty when the
  // clip rectangle misses the target.
  return *left < *right && *top < *bottom;
}
