// Software blits: nearest-pixel scaling with 16 fraction bits, copy or blend per pixel with
// the source's alpha and the colour transform; the transformations the player may hand over.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "SoftwareBlit.h"

namespace {
// Each byte of the source against the weight w (0 to 256) of the pixel.
inline void BlendPixel(unsigned char* dst, const unsigned char* src, int w, bool colourTransform,
                       const FI_BlitColorTransform* t) {
  for (int i = 0; i < 4; ++i) {
    int value = src[i];
    if (colourTransform) value = std::clamp(t->mAdd[i] + ((value * t->mMultiply[i]) >> 8), 0, 255);
    dst[i] = static_cast<unsigned char>((dst[i] * (257 - w) + value * w) >> 8);
  }
}
}  // namespace

void BlitBitmap(FI_BlitOp& op) {
  if (op.mDstWidth <= 0 || op.mDstHeight <= 0 || op.mSrcPixels == nullptr || op.mDstPixels == nullptr ||
      op.mCheckA <= 0 || op.mCheckB <= 0)
    return;
  if (op.mSrcX < 0) op.mSrcX = 0;
  if (op.mSrcY < 0) op.mSrcY = 0;
  const FI_BlitColorTransform* t = op.mTransform;
  const uint32_t flags = t != nullptr ? t->mFlags : 0;
  const bool sourceAlpha = (flags & kFI_BlitSourceAlpha) != 0;
  const bool transform = (flags & kFI_BlitColorTransform) != 0;
  const bool onColours = transform && (flags & kFI_BlitNoColorBytes) == 0;
  const ptrdiff_t startX = op.mSrcX >> 16, startY = op.mSrcY >> 16;
  for (int j = 0; j < op.mDstHeight; ++j) {
    // The steps are multiplied in 64 bits: a long row of a large step would wrap in 32.
    const ptrdiff_t sy = startY + static_cast<ptrdiff_t>((int64_t{j} * op.mStepY) >> 16);
    const unsigned char* srcRow = op.mSrcPixels + sy * op.mSrcStride;
    unsigned char* dst = op.mDstPixels + (static_cast<ptrdiff_t>(op.mDstY) + j) * op.mDstStride +
                         static_cast<ptrdiff_t>(op.mDstX) * 4;
    if (!sourceAlpha && !transform) {
      for (int i = 0; i < op.mDstWidth; ++i, dst += 4)
        std::memcpy(dst, srcRow + 4 * (startX + static_cast<ptrdiff_t>((int64_t{i} * op.mStepX) >> 16)), 4);
      continue;
    }
    for (int i = 0; i < op.mDstWidth; ++i, dst += 4) {
      const unsigned char* src = srcRow + 4 * (startX + static_cast<ptrdiff_t>((int64_t{i} * op.mStepX) >> 16));
      int w;
      if (sourceAlpha && transform) {
        w = (t->mMultiply[3] * (src[3] + 1) + src[3] + 1) >> 8;
      } else if (sourceAlpha) {
        w = src[3] + 1;
      } else {
        w = t->mMultiply[3];
      }
      // Multipliers outside 8.8 would give weights past full: kept to 0 .. 256.
      BlendPixel(dst, src, std::clamp(w, 0, 256), onColours, t);
    }
  }
}

short CanBlitTransformation(const FI_BlitTransformation& t) {
  const int32_t* w = t.mWords;
  const bool handed = w[0] >= 1 && w[1] == 0 && w[2] >= 1 && w[3] == 0 && w[4] == 0 && w[5] >= 1 &&
                      (w[13] & 3) != 0 && w[6] == 5;
  return handed ? 0 : 1;
}

int64_t BitmapRowBytes(int format, int64_t w) {
  switch (format) {
    case 0: return (w + 7) * 8;
    case 1: return (w + 6) * 4;
    case 2: return (w + 4) * 4;
    case 3: return w;
    case 4: return w * 2;
    case 5: return w * 4;
    case 6:
    case 7: return ((w + 1) * 3) & ~int64_t{3};
    case 8: return (w * 2 + 3) & ~int64_t{3};
    default: return -1;
  }
}
