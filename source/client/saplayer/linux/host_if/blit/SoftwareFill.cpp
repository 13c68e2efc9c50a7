// Software fills: opaque or blended with a colour already weighted by its alpha.
#include <cstddef>
#include <cstring>

#include "blit/SoftwareBlit.h"

namespace {
inline uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
}  // namespace

short FillBitmap(const FI_FillOp& op, const PixelRows& kernels) {
  if (op.mLeft == op.mRight || op.mTop == op.mBottom || op.mStride == 0) return 0;
  if (op.mFormat != kFI_Fill32 && op.mFormat != kFI_Fill565) return 1;
  // A rectangle turned round, or above or left of the bitmap, has nothing (more) to fill there.
  const long left = op.mLeft < 0 ? 0 : op.mLeft, top = op.mTop < 0 ? 0 : op.mTop;
  if (op.mPixels == nullptr || op.mRight <= left || op.mBottom <= top) return 0;
  const uint32_t b = op.mColor[0], g = op.mColor[1], r = op.mColor[2], a = op.mColor[3];
  const uint32_t colour = (a << 24) | (r << 16) | (g << 8) | b;
  const bool blend = op.mBlend != 0 && a != 255;
  const bool wide = op.mFormat == kFI_Fill32;
  const ptrdiff_t pixelSize = wide ? 4 : 2;
  const ptrdiff_t stride = op.mStride & ~(pixelSize - 1);
  unsigned char* row = op.mPixels + ((top * static_cast<ptrdiff_t>(op.mStride)) & ~(pixelSize - 1)) + left * pixelSize;
  long width = op.mRight - left, rows = op.mBottom - top;
  // Rows that follow each other without a gap are one long row.
  if (stride == width * pixelSize) {
    width *= rows;
    rows = 1;
  }
  const uint16_t packed = Pack565(r, g, b);
  // A colour whose bytes are all alike is a plain byte fill.
  const uint32_t byte = wide ? colour & 0xFF : packed & 0xFF;
  const bool bytewise = wide ? colour == byte * 0x01010101u : packed == byte * 0x0101u;
  for (long y = 0; y < rows; ++y, row += stride) {
    if (blend) {
      (wide ? kernels.blendFill32 : kernels.blendFill565)(row, width, colour, 256 - a);
    } else if (bytewise) {
      std::memset(row, static_cast<int>(byte), width * pixelSize);
    } else if (wide) {
      kernels.fill32(row, width, colour);
    } else {
      kernels.fill16(row, width, packed);
    }
  }
  return 0;
}
