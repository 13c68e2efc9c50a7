// Software blits: nearest-pixel scaling with 16 fraction bits, copy or blend per pixel with
// the source's alpha and the colour transform; the transformations the player may hand over.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "blit/SoftwareBlit.h"

namespace {
// Columns per band: the band's column table and its gathered source row live on the stack.
constexpr int kBand = 1024;

struct BlitMode {
  bool sourceAlpha, transform, onColours;
  const FI_BlitColorTransform* t;
};

// The weight w (0 to 256) of one source pixel.
inline int Weight(const BlitMode& m, const unsigned char* src) {
  int w;
  if (m.sourceAlpha && m.transform) {
    w = (m.t->mMultiply[3] * (src[3] + 1) + src[3] + 1) >> 8;
  } else if (m.sourceAlpha) {
    w = src[3] + 1;
  } else {
    w = m.t->mMultiply[3];
  }
  // Multipliers outside 8.8 would give weights past full: kept to 0 .. 256.
  return std::clamp(w, 0, 256);
}

// Each byte of the source against the weight w (0 to 256) of the pixel.
inline void BlendPixel(unsigned char* dst, const unsigned char* src, const BlitMode& m) {
  const int w = Weight(m, src);
  for (int i = 0; i < 4; ++i) {
    int value = src[i];
    if (m.onColours) value = std::clamp(m.t->mAdd[i] + ((value * m.t->mMultiply[i]) >> 8), 0, 255);
    dst[i] = static_cast<unsigned char>((dst[i] * (257 - w) + value * w) >> 8);
  }
}

inline ptrdiff_t SourceStep(int64_t index, int32_t step) { return static_cast<ptrdiff_t>((index * step) >> 16); }

// Whether the bytes the blit reads can meet the bytes it writes.
bool Overlaps(const FI_BlitOp& op, ptrdiff_t startX, ptrdiff_t startY) {
  // The rows and columns of both sides are monotonic in the destination's: the extremes lie at
  // the first and last row and column.
  auto extent = [](const unsigned char* base, int64_t row0, int64_t row1, int64_t stride, int64_t col0, int64_t col1,
                   int64_t* lo, int64_t* hi) {
    const int64_t r0 = row0 * stride, r1 = row1 * stride;
    const int64_t address = static_cast<int64_t>(reinterpret_cast<uintptr_t>(base));
    *lo = address + std::min(r0, r1) + 4 * std::min(col0, col1);
    *hi = address + std::max(r0, r1) + 4 * std::max(col0, col1) + 4;
  };
  const int w = op.mDstWidth, h = op.mDstHeight;
  int64_t srcLo, srcHi, dstLo, dstHi;
  extent(op.mSrcPixels, startY, startY + SourceStep(h - 1, op.mStepY), op.mSrcStride, startX,
         startX + SourceStep(w - 1, op.mStepX), &srcLo, &srcHi);
  extent(op.mDstPixels, op.mDstY, int64_t{op.mDstY} + h - 1, op.mDstStride, op.mDstX, int64_t{op.mDstX} + w - 1, &dstLo,
         &dstHi);
  return srcLo < dstHi && dstLo < srcHi;
}

// Pixel after pixel, row after row: what a blit onto its own source must see.
void BlitPixelByPixel(const FI_BlitOp& op, const BlitMode& m, ptrdiff_t startX, ptrdiff_t startY) {
  for (int j = 0; j < op.mDstHeight; ++j) {
    const unsigned char* srcRow = op.mSrcPixels + (startY + SourceStep(j, op.mStepY)) * op.mSrcStride;
    unsigned char* dst =
        op.mDstPixels + (static_cast<ptrdiff_t>(op.mDstY) + j) * op.mDstStride + static_cast<ptrdiff_t>(op.mDstX) * 4;
    for (int i = 0; i < op.mDstWidth; ++i, dst += 4) {
      const unsigned char* src = srcRow + 4 * (startX + SourceStep(i, op.mStepX));
      if (m.sourceAlpha || m.transform)
        BlendPixel(dst, src, m);
      else
        std::memcpy(dst, src, 4);
    }
  }
}
}  // namespace

void BlitBitmap(FI_BlitOp& op, const PixelRows& kernels) {
  if (op.mDstWidth <= 0 || op.mDstHeight <= 0 || op.mSrcPixels == nullptr || op.mDstPixels == nullptr ||
      op.mCheckA <= 0 || op.mCheckB <= 0)
    return;
  if (op.mSrcX < 0) op.mSrcX = 0;
  if (op.mSrcY < 0) op.mSrcY = 0;
  const FI_BlitColorTransform* t = op.mTransform;
  const uint32_t flags = t != nullptr ? t->mFlags : 0;
  BlitMode m;
  m.sourceAlpha = (flags & kFI_BlitSourceAlpha) != 0;
  m.transform = (flags & kFI_BlitColorTransform) != 0;
  m.onColours = m.transform && (flags & kFI_BlitNoColorBytes) == 0;
  m.t = t;
  const ptrdiff_t startX = op.mSrcX >> 16, startY = op.mSrcY >> 16;
  if (Overlaps(op, startX, startY)) {
    BlitPixelByPixel(op, m, startX, startY);
    return;
  }
  const bool copy = !m.sourceAlpha && !m.transform;
  // A step of one whole pixel reads the source row as it lies.
  const bool contiguous = op.mStepX == 0x10000;
  int32_t columns[kBand];
  uint32_t gathered[kBand];
  auto* gatheredBytes = reinterpret_cast<unsigned char*>(gathered);
  // Bands of columns, each down every row (the steps are multiplied in 64 bits: a long row of a
  // large step would wrap in 32).
  for (int x0 = 0; x0 < op.mDstWidth; x0 += kBand) {
    const int n = std::min(kBand, op.mDstWidth - x0);
    for (int i = 0; i < n; ++i) columns[i] = static_cast<int32_t>(startX + SourceStep(x0 + i, op.mStepX));
    const unsigned char* lastDst = nullptr;
    ptrdiff_t lastRow = 0;
    for (int j = 0; j < op.mDstHeight; ++j) {
      const ptrdiff_t sy = startY + SourceStep(j, op.mStepY);
      const bool sameRow = lastDst != nullptr && sy == lastRow;
      const unsigned char* srcRow = op.mSrcPixels + sy * op.mSrcStride;
      unsigned char* dst = op.mDstPixels + (static_cast<ptrdiff_t>(op.mDstY) + j) * op.mDstStride +
                           (static_cast<ptrdiff_t>(op.mDstX) + x0) * 4;
      const unsigned char* src = srcRow + 4 * static_cast<ptrdiff_t>(columns[0]);
      if (copy) {
        // A row from the same source row as the one before it is that finished row again
        // (rows of the destination may overlap each other: memmove).
        if (sameRow)
          std::memmove(dst, lastDst, 4 * static_cast<size_t>(n));
        else if (contiguous)
          std::memcpy(dst, src, 4 * static_cast<size_t>(n));
        else
          kernels.gather(dst, srcRow, columns, n);
      } else {
        if (!contiguous) {
          if (!sameRow) kernels.gather(gatheredBytes, srcRow, columns, n);
          src = gatheredBytes;
        }
        if (m.sourceAlpha && !m.transform) {
          kernels.alphaRow(dst, src, n);
        } else {
          for (int i = 0; i < n; ++i) BlendPixel(dst + 4 * i, src + 4 * i, m);
        }
      }
      lastDst = dst;
      lastRow = sy;
    }
  }
}

short CanBlitTransformation(const FI_BlitTransformation& t) {
  const int32_t* w = t.mWords;
  const bool handed =
      w[0] >= 1 && w[1] == 0 && w[2] >= 1 && w[3] == 0 && w[4] == 0 && w[5] >= 1 && (w[13] & 3) != 0 && w[6] == 5;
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
