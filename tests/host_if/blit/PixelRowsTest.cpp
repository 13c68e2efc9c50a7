// Fills and blits through every row-kernel variant this processor runs (the portable one
// included) against the per-pixel formulas, over sizes, alignments, strides, clips and steps;
// the bitmaps end at a page boundary so that a read or write past them faults.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "blit/PixelRows.h"
#include "blit/SoftwareBlit.h"

namespace {
// Bytes whose last one is the last before an inaccessible page.
class PageEndBuffer {
 public:
  explicit PageEndBuffer(size_t bytes) : mBytes(bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mMapped = (bytes + page - 1) / page * page + page;
    mBase =
        static_cast<unsigned char*>(mmap(nullptr, mMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (mBase == MAP_FAILED) mBase = nullptr;
    if (mBase != nullptr) mprotect(mBase + mMapped - page, page, PROT_NONE);
  }
  ~PageEndBuffer() {
    if (mBase != nullptr) munmap(mBase, mMapped);
  }
  PageEndBuffer(const PageEndBuffer&) = delete;
  PageEndBuffer& operator=(const PageEndBuffer&) = delete;
  unsigned char* data() { return mBase + (mMapped - static_cast<size_t>(sysconf(_SC_PAGESIZE))) - mBytes; }
  std::vector<unsigned char> Copy() { return {data(), data() + mBytes}; }
  void Set(const std::vector<unsigned char>& bytes) { std::memcpy(data(), bytes.data(), mBytes); }

 private:
  size_t mBytes, mMapped = 0;
  unsigned char* mBase = nullptr;
};

std::vector<unsigned char> Noise(size_t bytes, std::mt19937& random) {
  std::vector<unsigned char> v(bytes);
  for (unsigned char& b : v) b = static_cast<unsigned char>(random());
  return v;
}

// The fill, one pixel at a time.
void ReferenceFill(const FI_FillOp& op, std::vector<unsigned char>& bitmap, ptrdiff_t offset) {
  const uint32_t b = op.mColor[0], g = op.mColor[1], r = op.mColor[2], a = op.mColor[3];
  const bool blend = op.mBlend != 0 && a != 255;
  const uint32_t keep = 256 - a;
  auto over = [keep](uint32_t colour, uint32_t below) { return (colour + ((below * keep) >> 8)) & 0xFF; };
  const int size = op.mFormat == kFI_Fill32 ? 4 : 2;
  const int left = std::max<int>(op.mLeft, 0), top = std::max<int>(op.mTop, 0);
  for (int y = top; y < op.mBottom; ++y) {
    for (int x = left; x < op.mRight; ++x) {
      // The first row rounded down to whole pixels, then steps of the stride rounded down.
      unsigned char* p = bitmap.data() + offset + ((top * op.mStride) & ~(size - 1)) +
                         (y - top) * (op.mStride & ~(size - 1)) + x * size;
      if (size == 4) {
        const uint32_t colour[4] = {b, g, r, a};
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(blend ? over(colour[i], p[i]) : colour[i]);
        continue;
      }
      uint16_t px;
      std::memcpy(&px, p, 2);
      uint32_t pr = r, pg = g, pb = b;
      if (blend) {
        const uint32_t r5 = px >> 11, g6 = (px >> 5) & 63, b5 = px & 31;
        pr = over(r, (r5 << 3) | (r5 >> 2));
        pg = over(g, (g6 << 2) | (g6 >> 4));
        pb = over(b, (b5 << 3) | (b5 >> 2));
      }
      px = static_cast<uint16_t>(((pr >> 3) << 11) | ((pg >> 2) << 5) | (pb >> 3));
      std::memcpy(p, &px, 2);
    }
  }
}

// The blit, one pixel at a time.
void ReferenceBlit(const FI_BlitOp& op) {
  const FI_BlitColorTransform* t = op.mTransform;
  const uint32_t flags = t != nullptr ? t->mFlags : 0;
  const bool alpha = flags & kFI_BlitSourceAlpha, transform = flags & kFI_BlitColorTransform;
  const bool onColours = transform && !(flags & kFI_BlitNoColorBytes);
  const int64_t sx = std::max(op.mSrcX, 0) >> 16, sy = std::max(op.mSrcY, 0) >> 16;
  for (int j = 0; j < op.mDstHeight; ++j) {
    for (int i = 0; i < op.mDstWidth; ++i) {
      const unsigned char* s = op.mSrcPixels + (sy + ((int64_t{j} * op.mStepY) >> 16)) * op.mSrcStride +
                               4 * (sx + ((int64_t{i} * op.mStepX) >> 16));
      unsigned char* d = op.mDstPixels + (int64_t{op.mDstY} + j) * op.mDstStride + (int64_t{op.mDstX} + i) * 4;
      int w = alpha && transform ? (t->mMultiply[3] * (s[3] + 1) + s[3] + 1) >> 8
              : alpha            ? s[3] + 1
              : transform        ? t->mMultiply[3]
                                 : 256;
      w = std::clamp(w, 0, 256);
      for (int b = 0; b < 4; ++b) {
        const int value = onColours ? std::clamp(t->mAdd[b] + ((s[b] * t->mMultiply[b]) >> 8), 0, 255) : s[b];
        d[b] = static_cast<unsigned char>(alpha || transform ? (d[b] * (257 - w) + value * w) >> 8 : value);
      }
    }
  }
}

// Sources whose alpha runs fully opaque, fully transparent and mixed, in groups of any length.
std::vector<unsigned char> AlphaRuns(size_t pixels, std::mt19937& random) {
  std::vector<unsigned char> v = Noise(pixels * 4, random);
  for (size_t i = 0; i < pixels;) {
    const size_t run = 1 + random() % 19;
    const int kind = random() % 3;
    for (size_t k = i; k < std::min(pixels, i + run); ++k)
      if (kind < 2) v[4 * k + 3] = kind == 0 ? 0 : 255;
    i += run;
  }
  return v;
}
}  // namespace

TEST(PixelRows, FillsMatchTheFormulasInEveryVariant) {
  std::mt19937 random(5);
  const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257};
  const uint8_t alphas[] = {0, 1, 128, 254, 255};
  for (int v = 0; v < PixelRowVariantCount(); ++v) {
    for (int width : widths) {
      for (int format : {kFI_Fill32, kFI_Fill565}) {
        const int size = format == kFI_Fill32 ? 4 : 2;
        // A tight stride (rows run on), a padded one and one that is not a whole pixel.
        for (int stride : {width * size, width * size + 2 * size, width * size + 3}) {
          const int height = 5;
          const ptrdiff_t misalign = random() % 4;
          PageEndBuffer bitmap(static_cast<size_t>(stride) * height + misalign);
          for (uint8_t alpha : alphas) {
            for (int blend : {0, 1}) {
              // Whole bitmap, clipped at the left and top, and a strip at the right and bottom edges.
              const int16_t rects[][4] = {{0, static_cast<int16_t>(width), 0, static_cast<int16_t>(height)},
                                          {-3, static_cast<int16_t>(width - width / 2), -2, 3},
                                          {static_cast<int16_t>(width - 1), static_cast<int16_t>(width), 4, 5}};
              for (const auto& rect : rects) {
                const std::vector<unsigned char> before =
                    Noise(static_cast<size_t>(stride) * height + misalign, random);
                bitmap.Set(before);
                // Colours with all bytes alike too (the plain byte fills).
                const uint8_t c = static_cast<uint8_t>(random());
                const bool alike = random() % 3 == 0;
                const FI_FillOp op{rect[0],
                                   rect[1],
                                   rect[2],
                                   rect[3],
                                   {alike ? c : static_cast<uint8_t>(random()),
                                    alike ? c : static_cast<uint8_t>(random()), c, alike ? c : alpha},
                                   bitmap.data() + misalign,
                                   stride,
                                   format,
                                   blend};
                std::vector<unsigned char> expected = before;
                ReferenceFill(op, expected, misalign);
                ASSERT_EQ(0, FillBitmap(op, PixelRowVariant(v)));
                ASSERT_EQ(expected, bitmap.Copy())
                    << "variant " << v << " width " << width << " format " << format << " stride " << stride
                    << " alpha " << int{alpha} << " blend " << blend << " rect " << rect[0] << "," << rect[2];
              }
            }
          }
        }
      }
    }
  }
}

TEST(PixelRows, BlitsMatchTheFormulasInEveryVariant) {
  std::mt19937 random(9);
  const struct {
    uint32_t flags;
    int16_t mul3;
  } modes[] = {{0, 256},
               {kFI_BlitSourceAlpha, 256},
               {kFI_BlitSourceAlpha | kFI_BlitColorTransform, 200},
               {kFI_BlitColorTransform, 170},
               {kFI_BlitColorTransform | kFI_BlitNoColorBytes, 300}};
  // Whole pixels, doubling, quartering, shrinking, an uneven step, and a single column repeated.
  const int32_t steps[] = {0x10000, 0x8000, 0x4000, 0x18000, 0x9999, 0};
  // Across the band of columns the blit works in (1024).
  const int widths[] = {1, 3, 8, 9, 17, 40, 1030};
  for (int v = 0; v < PixelRowVariantCount(); ++v) {
    for (const auto& mode : modes) {
      FI_BlitColorTransform transform{};
      transform.mFlags = mode.flags;
      transform.mMultiply[0] = 300;
      transform.mMultiply[1] = -40;
      transform.mMultiply[2] = 128;
      transform.mMultiply[3] = mode.mul3;
      transform.mAdd[0] = -20;
      transform.mAdd[2] = 30;
      for (int32_t step : steps) {
        for (int width : widths) {
          for (int height : {1, 2, 7}) {
            // The source is just large enough: its last pixel is the last before the guard page.
            const int64_t start = (random() % 3) << 16;
            const int sw = static_cast<int>((start >> 16) + ((int64_t{width - 1} * step) >> 16) + 1);
            const int sh = static_cast<int>((start >> 16) + ((int64_t{height - 1} * step) >> 16) + 1);
            const int dx = random() % 3, dy = random() % 2, dw = width + dx + random() % 2, dh = height + dy;
            PageEndBuffer source(static_cast<size_t>(sw) * sh * 4), target(static_cast<size_t>(dw) * dh * 4);
            source.Set(AlphaRuns(static_cast<size_t>(sw) * sh, random));
            const std::vector<unsigned char> before = Noise(static_cast<size_t>(dw) * dh * 4, random);
            target.Set(before);
            FI_BlitOp op{0,
                         source.data(),
                         sw * 4,
                         static_cast<int32_t>(start),
                         static_cast<int32_t>(start),
                         step,
                         step,
                         1,
                         1,
                         target.data(),
                         dx,
                         dy,
                         dw * 4,
                         static_cast<int16_t>(width),
                         static_cast<int16_t>(height),
                         &transform};
            std::vector<unsigned char> expected = before;
            FI_BlitOp reference = op;
            reference.mDstPixels = expected.data();
            ReferenceBlit(reference);
            BlitBitmap(op, PixelRowVariant(v));
            ASSERT_EQ(expected, target.Copy()) << "variant " << v << " flags " << mode.flags << " step " << step
                                               << " width " << width << " height " << height;
          }
        }
      }
    }
  }
}

// A blit onto its own bitmap sees the pixels it has already written, as one pixel at a time
// would; destination rows that overlap each other end as they would.
TEST(PixelRows, BlitsOntoTheirOwnSourceMatchTheFormulas) {
  std::mt19937 random(13);
  const int w = 37, h = 29;
  for (int v = 0; v < PixelRowVariantCount(); ++v) {
    for (uint32_t flags : {0u, uint32_t{kFI_BlitSourceAlpha}}) {
      FI_BlitColorTransform transform{};
      transform.mFlags = flags;
      const struct {
        int sx, sy, dx, dy, step, dstStride, width, height;
      } cases[] = {
          {0, 0, 1, 1, 0x8000, w * 4, 30, 20},   // doubling down and right onto itself
          {2, 3, 0, 0, 0x10000, w * 4, 30, 20},  // moving up and left
          {0, 0, 0, 1, 0x10000, w * 4, 36, 27},  // one row down
          {0, 10, 0, 0, 0x8000, 8, 30, 15},      // destination rows overlapping each other
      };
      for (const auto& c : cases) {
        const std::vector<unsigned char> before = AlphaRuns(w * h, random);
        std::vector<unsigned char> ours = before, expected = before;
        FI_BlitOp op{0,
                     ours.data(),
                     w * 4,
                     c.sx << 16,
                     c.sy << 16,
                     c.step,
                     c.step,
                     1,
                     1,
                     ours.data(),
                     c.dx,
                     c.dy,
                     c.dstStride,
                     static_cast<int16_t>(c.width),
                     static_cast<int16_t>(c.height),
                     &transform};
        FI_BlitOp reference = op;
        reference.mSrcPixels = reference.mDstPixels = expected.data();
        ReferenceBlit(reference);
        BlitBitmap(op, PixelRowVariant(v));
        ASSERT_EQ(expected, ours) << "variant " << v << " flags " << flags << " to " << c.dx << "," << c.dy;
      }
    }
  }
}
