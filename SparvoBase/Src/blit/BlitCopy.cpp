// Copying or blending a rectangle of an ARGB8888 buffer into each format, with mirroring.
// Clipping happens once per call; the pixel loops have no bounds checks.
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
struct Plan {
  int left, top;  // the source rectangle's first column and row (exclusive ends when mirrored)
  bool mirrorX, mirrorY;
  int width, height;  // copy size
  int x, y;           // destination of copy pixel (0, 0)
};

// Source edges are clamped to the source; a right below the left (bottom below top) mirrors.
// A negative destination moves the image to the edge; the size is cut to the destination.
// A worker called for another destination format draws nothing: its rows would not fit.
bool PlanCopy(const CBlitBuffer& dst, int dstFormat, const CBlitBuffer& src, tRect r, long x, long y, Plan& p) {
  if (dst.format != dstFormat) {
    BLIT_REPORT(kUnsupportedDestination, dst.format);
    return false;
  }
  if (src.format != kPixelFormatARGB8888) {
    BLIT_REPORT(kSourceNot8888);
    return false;
  }
  if (dst.pixels == nullptr || src.pixels == nullptr) return false;
  const int left = std::clamp<int>(r.left, 0, src.width), right = std::clamp<int>(r.right, 0, src.width);
  const int top = std::clamp<int>(r.top, 0, src.height), bottom = std::clamp<int>(r.bottom, 0, src.height);
  p.left = left;
  p.top = top;
  p.mirrorX = right < left;
  p.mirrorY = bottom < top;
  const long dx = std::max(x, 0L), dy = std::max(y, 0L);
  const long w = std::min<long>(p.mirrorX ? left - right : right - left, dst.width - dx);
  const long h = std::min<long>(p.mirrorY ? top - bottom : bottom - top, dst.height - dy);
  if (w <= 0 || h <= 0) return false;
  p.width = static_cast<int>(w);
  p.height = static_cast<int>(h);
  p.x = static_cast<int>(dx);
  p.y = static_cast<int>(dy);
  return true;
}

// Calls op(source pixel, copy column j, destination column, destination row) for every pixel.
template <typename Op>
void ForEach(const CBlitBuffer& src, const Plan& p, Op op) {
  const int step = p.mirrorX ? -4 : 4;
  for (int i = 0; i < p.height; ++i) {
    const int row = p.mirrorY ? p.top - 1 - i : p.top + i;
    const uint8_t* s = src.pixels + static_cast<ptrdiff_t>(row) * src.pitch + 4 * (p.mirrorX ? p.left - 1 : p.left);
    for (int j = 0; j < p.width; ++j, s += step) op(s, j, p.x + j, p.y + i);
  }
}

uint8_t* At(const CBlitBuffer& buf, int x, int y, int bytes) {
  return buf.pixels + static_cast<ptrdiff_t>(y) * buf.pitch + x * bytes;
}

// Without blending every pixel is stored; with it, alpha 0 leaves the destination, 255 stores
// and anything else blends.
template <typename Store, typename Mix>
void Copy(const CBlitBuffer& src, const Plan& p, bool blend, Store store, Mix mix) {
  if (!blend) return ForEach(src, p, store);
  ForEach(src, p, [&](const uint8_t* s, int j, int dx, int dy) {
    if (s[3] == 0) return;
    if (s[3] == 255) return store(s, j, dx, dy);
    mix(s, j, dx, dy);
  });
}
}  // namespace

void CBlitBuffer::blitFromBufferTo4444(const CBlitBuffer& src, tRect srcRect, long x, long y, bool blend) {
  Plan p;
  if (!PlanCopy(*this, kPixelFormatARGB4444, src, srcRect, x, y, p)) return;
  Copy(
      src, p, blend,
      [&](const uint8_t* s, int, int dx, int dy) {
        uint8_t* d = At(*this, dx, dy, 2);
        d[0] = static_cast<uint8_t>((s[1] & 0xF0) | (s[0] >> 4));
        d[1] = static_cast<uint8_t>((s[3] & 0xF0) | (s[2] >> 4));
      },
      [&](const uint8_t* s, int, int dx, int dy) {
        uint8_t* d = At(*this, dx, dy, 2);
        Store16(d, Blend4444(Load16(d), s[2], s[1], s[0], s[3]));
      });
}

void CBlitBuffer::blitFromBufferTo565(const CBlitBuffer& src, tRect srcRect, long x, long y, bool blend) {
  Plan p;
  if (!PlanCopy(*this, kPixelFormatRGB565, src, srcRect, x, y, p)) return;
  if (!blend && !p.mirrorX) {
    for (int i = 0; i < p.height; ++i) {
      const int row = p.mirrorY ? p.top - 1 - i : p.top + i;
      PackRow565(At(*this, p.x, p.y + i, 2), At(src, p.left, row, 4), p.width);
    }
    return;
  }
  Copy(
      src, p, blend,
      [&](const uint8_t* s, int, int dx, int dy) { Store16(At(*this, dx, dy, 2), Pack565(s[2], s[1], s[0])); },
      [&](const uint8_t* s, int, int dx, int dy) {
        uint8_t* d = At(*this, dx, dy, 2);
        Store16(d, Blend565(Load16(d), s[2], s[1], s[0], s[3]));
      });
}

void CBlitBuffer::blitFromBufferTo8888(const CBlitBuffer& src, tRect srcRect, long x, long y, bool blend) {
  Plan p;
  if (!PlanCopy(*this, kPixelFormatARGB8888, src, srcRect, x, y, p)) return;
  if (!p.mirrorX) {
    // Whole rows at once.
    for (int i = 0; i < p.height; ++i) {
      const int row = p.mirrorY ? p.top - 1 - i : p.top + i;
      uint8_t* d = At(*this, p.x, p.y + i, 4);
      const uint8_t* s = At(src, p.left, row, 4);
      if (blend) {
        BlendCopyRow8888(d, s, p.width);
      } else {
        std::memmove(d, s, static_cast<size_t>(p.width) * 4);
      }
    }
    return;
  }
  Copy(
      src, p, blend, [&](const uint8_t* s, int, int dx, int dy) { std::memcpy(At(*this, dx, dy, 4), s, 4); },
      [&](const uint8_t* s, int, int dx, int dy) { Blend8888(At(*this, dx, dy, 4), s[2], s[1], s[0], s[3]); });
}

void CBlitBuffer::blitFromBufferTo888(const CBlitBuffer& src, tRect srcRect, long x, long y, bool blend) {
  Plan p;
  if (!PlanCopy(*this, kPixelFormatRGB888, src, srcRect, x, y, p)) return;
  Copy(
      src, p, blend, [&](const uint8_t* s, int, int dx, int dy) { std::memcpy(At(*this, dx, dy, 3), s, 3); },
      [&](const uint8_t* s, int, int dx, int dy) {
        uint8_t* d = At(*this, dx, dy, 3);
        for (int c = 0; c < 3; ++c) d[c] = Mix256(d[c], s[c], s[3]);
      });
}

void CBlitBuffer::blitFromBufferToYUV420(const CBlitBuffer& src, tRect srcRect, long x, long y, bool blend) {
  Plan p;
  if (!PlanCopy(*this, kPixelFormatYUV420, src, srcRect, x, y, p)) return;
  // Chroma is taken from the pixels of even copy columns on even destination rows.
  Copy(
      src, p, blend,
      [&](const uint8_t* s, int j, int dx, int dy) {
        *LumaAt(pixels, pitch, dx, dy) = ToY(s[2], s[1], s[0]);
        if ((j & 1) == 0 && (dy & 1) == 0) {
          *UAt(pixels, pitch, dx, dy) = ToU(s[2], s[1], s[0]);
          *VAt(pixels, pitch, height, dx, dy) = ToV(s[2], s[1], s[0]);
        }
      },
      [&](const uint8_t* s, int j, int dx, int dy) {
        uint8_t* luma = LumaAt(pixels, pitch, dx, dy);
        *luma = Mix256(*luma, ToY(s[2], s[1], s[0]), s[3]);
        if ((j & 1) == 0 && (dy & 1) == 0) {
          uint8_t* u = UAt(pixels, pitch, dx, dy);
          uint8_t* v = VAt(pixels, pitch, height, dx, dy);
          *u = Mix256(*u, ToU(s[2], s[1], s[0]), s[3]);
          *v = Mix256(*v, ToV(s[2], s[1], s[0]), s[3]);
        }
      });
}
