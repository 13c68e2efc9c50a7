// Software fills: opaque or blended with a colour already weighted by its alpha.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "SoftwareBlit.h"

namespace {
inline uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// The colour carries its alpha already: what lies below keeps (256 - A) / 256 of itself.
inline uint32_t Over(uint32_t colour, uint32_t below, uint32_t keep) { return (colour + ((below * keep) >> 8)) & 0xFF; }

// The player's bitmaps are aligned to their pixels; a row that is not is written bytewise.
template <typename Pixel>
void FillRow(unsigned char* row, long width, Pixel value) {
  if (reinterpret_cast<uintptr_t>(row) % alignof(Pixel) == 0) {
    std::fill_n(reinterpret_cast<Pixel*>(row), width, value);
    return;
  }
  for (long x = 0; x < width; ++x) std::memcpy(row + sizeof(Pixel) * x, &value, sizeof(Pixel));
}
}  // namespace

short FillBitmap(const FI_FillOp& op) {
  if (op.mLeft == op.mRight || op.mTop == op.mBottom || op.mStride == 0) return 0;
  if (op.mFormat != kFI_Fill32 && op.mFormat != kFI_Fill565) return 1;
  // A rectangle turned round, or above or left of the bitmap, has nothing (more) to fill there.
  const long left = op.mLeft < 0 ? 0 : op.mLeft, top = op.mTop < 0 ? 0 : op.mTop;
  if (op.mPixels == nullptr || op.mRight <= left || op.mBottom <= top) return 0;
  const uint32_t b = op.mColor[0], g = op.mColor[1], r = op.mColor[2], a = op.mColor[3];
  const uint32_t colour = (a << 24) | (r << 16) | (g << 8) | b;
  const bool blend = op.mBlend != 0 && a != 255;
  const uint32_t keep = 256 - a;
  const ptrdiff_t pixelSize = op.mFormat == kFI_Fill32 ? 4 : 2;
  const ptrdiff_t stride = op.mStride & ~(pixelSize - 1);
  unsigned char* row = op.mPixels + ((top * static_cast<ptrdiff_t>(op.mStride)) & ~(pixelSize - 1)) + left * pixelSize;
  const long width = op.mRight - left;
  for (long y = top; y < op.mBottom; ++y, row += stride) {
    if (op.mFormat == kFI_Fill32) {
      if (!blend) {
        FillRow(row, width, colour);
        continue;
      }
      for (long x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        p = (Over(a, p >> 24, keep) << 24) | (Over(r, (p >> 16) & 0xFF, keep) << 16) |
            (Over(g, (p >> 8) & 0xFF, keep) << 8) | Over(b, p & 0xFF, keep);
        std::memcpy(row + 4 * x, &p, 4);
      }
    } else {
      if (!blend) {
        FillRow(row, width, Pack565(r, g, b));
        continue;
      }
      for (long x = 0; x < width; ++x) {
        uint16_t p;
        std::memcpy(&p, row + 2 * x, 2);
        p = Pack565(Over(r, Widen5(p >> 11), keep), Over(g, Widen6((p >> 5) & 0x3F), keep),
                    Over(b, Widen5(p & 0x1F), keep));
        std::memcpy(row + 2 * x, &p, 2);
      }
    }
  }
  return 0;
}
