// Filling a rectangle, stored or blended, in each format. Clipping happens once per call.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <SparvoBase/BlitBuffer.h>
#include "internal/BlitMessages.h"
#include "internal/BlitPixels.h"
#include "internal/BlitRows.h"

using namespace Plovix::Tessel;
using namespace blit;

namespace {
struct Span {
  int left, right, top, bottom;
};

// Right and bottom are cut to the buffer; a negative left or top is raised to 0 so that a
// fill can never write before the buffer. False when nothing is left.
// A worker called for another format draws nothing.
bool ClipFill(const CBlitBuffer& buf, int format, tRect rect, Span& s) {
  if (buf.format != format) {
    BLIT_REPORT(kUnsupportedDestination, buf.format);
    return false;
  }
  s.left = std::max<int>(rect.left, 0);
  s.top = std::max<int>(rect.top, 0);
  s.right = std::min<int>(rect.right, buf.width);
  s.bottom = std::min<int>(rect.bottom, buf.height);
  return buf.pixels != nullptr && s.left < s.right && s.top < s.bottom;
}

uint8_t* Row(const CBlitBuffer& buf, int y) { return buf.pixels + static_cast<ptrdiff_t>(y) * buf.pitch; }

// Blends every 16-bit pixel of the span with blend(word).
template <typename Blend>
void Blend16(const CBlitBuffer& buf, const Span& s, Blend blend) {
  for (int y = s.top; y < s.bottom; ++y) {
    uint8_t* p = Row(buf, y) + 2 * s.left;
    for (int x = s.left; x < s.right; ++x, p += 2) Store16(p, blend(Load16(p)));
  }
}

void Fill16(const CBlitBuffer& buf, const Span& s, unsigned word) {
  for (int y = s.top; y < s.bottom; ++y)
    FillRow16(Row(buf, y) + 2 * s.left, s.right - s.left, static_cast<uint16_t>(word));
}
}  // namespace

void CBlitBuffer::blitRectTo4444(tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                 bool blend) {
  Span s;
  if (!ClipFill(*this, kPixelFormatARGB4444, rect, s)) return;
  if (!blend || a == 255) return Fill16(*this, s, Pack4444(r, g, b, a));
  Blend16(*this, s, [&](unsigned word) { return Blend4444(word, r, g, b, a); });
}

void CBlitBuffer::blitRectTo565(tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                bool blend) {
  Span s;
  if (!ClipFill(*this, kPixelFormatRGB565, rect, s)) return;
  if (!blend || a == 255) return Fill16(*this, s, Pack565(r, g, b));
  for (int y = s.top; y < s.bottom; ++y) BlendFillRow565(Row(*this, y) + 2 * s.left, s.right - s.left, r, g, b, a);
}

void CBlitBuffer::blitRectTo8888(tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                 bool blend) {
  Span s;
  if (!ClipFill(*this, kPixelFormatARGB8888, rect, s)) return;
  const int n = s.right - s.left;
  if (!blend || a == 255) {
    const uint8_t px[4] = {b, g, r, a};
    uint32_t word;
    std::memcpy(&word, px, 4);
    for (int y = s.top; y < s.bottom; ++y) FillRow32(Row(*this, y) + 4 * s.left, n, word);
    return;
  }
  // k = (A * (256 - a)) >> 8 weighs each destination channel; the source part is constant.
  for (int y = s.top; y < s.bottom; ++y) BlendFillRow8888(Row(*this, y) + 4 * s.left, n, r, g, b, a);
}

void CBlitBuffer::blitRectTo888(tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                bool blend) {
  Span s;
  if (!ClipFill(*this, kPixelFormatRGB888, rect, s)) return;
  const bool mix = blend && a != 255;
  for (int y = s.top; y < s.bottom; ++y) {
    uint8_t* p = Row(*this, y) + 3 * s.left;
    for (int x = s.left; x < s.right; ++x, p += 3) {
      if (mix) {
        p[0] = Mix256(p[0], b, a);
        p[1] = Mix256(p[1], g, a);
        p[2] = Mix256(p[2], r, a);
      } else {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
  }
}

void CBlitBuffer::blitRectToYUV420(tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                   bool blend) {
  Span s;
  if (!ClipFill(*this, kPixelFormatYUV420, rect, s)) return;
  const uint8_t Y = ToY(r, g, b), U = ToU(r, g, b), V = ToV(r, g, b);
  if (!blend || a == 255) {
    // Byte-row fills: the luma rows, then the chroma rows of the blocks.
    for (int y = s.top; y < s.bottom; ++y) std::memset(LumaAt(pixels, pitch, s.left, y), Y, s.right - s.left);
    const int n = (s.right - s.left) / 2;
    for (int cy = s.top / 2; cy < s.bottom / 2; ++cy) {
      std::memset(pixels + pitch / 2 + cy * pitch + s.left / 2, U, n);
      std::memset(pixels + (height / 2) * pitch + pitch / 2 + cy * pitch + s.left / 2, V, n);
    }
    return;
  }
  for (int y = s.top; y < s.bottom; ++y) {
    uint8_t* luma = LumaAt(pixels, pitch, s.left, y);
    for (int x = s.left; x < s.right; ++x, ++luma) {
      *luma = Mix256(*luma, Y, a);
      // Chroma once per 2x2 block: at the pixels whose row and column are both even.
      if ((x & 1) == 0 && (y & 1) == 0) {
        uint8_t* u = UAt(pixels, pitch, x, y);
        uint8_t* v = VAt(pixels, pitch, height, x, y);
        *u = Mix256(*u, U, a);
        *v = Mix256(*v, V, a);
      }
    }
  }
}
