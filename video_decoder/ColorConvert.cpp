// The conversion table, the blit entries and whole-picture conversion. Pixels outside the
// picture are never read: spans write 0 for them, single pixels 0 as well.
#include "ColorConvert.h"

#include <algorithm>
#include <cstddef>

#include "Allocator.h"
#include "ColorRows.h"
#include "DecompressContext.h"

namespace {

const uint32_t kOpaqueBlack = 0xFF000000u;

// Clamps Y to 16..235 and returns (298 x Y - 4767) >> 8, so Y = 16 gives 0 and Y = 235 gives 254.
int LumaTerm(int y) { return (298 * std::min(std::max(y, 16), 235) - 4767) >> 8; }
// Centres a chroma sample on zero and clamps it to -112..112.
int Chroma(int c) { return std::min(std::max(c - 128, -112), 112); }

// Callers keep each value within 0..1023, so one lane never spills into the next when words are
// built or added.
uint32_t Lanes(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 22 | static_cast<uint32_t>(g) << 12 | static_cast<uint32_t>(b) << 2;
}

// Returns the context only when it has a plane array holding a luma plane; a null result counts as
// a missing picture.
const DecompressContext_t* WithPicture(void* context) {
  auto* c = static_cast<const DecompressContext_t*>(context);
  return (c != nullptr && c->mpPlanes != nullptr && c->mpPlanes[0] != nullptr) ? c : nullptr;
}

bool Inside(const DecompressContext_t* c, long x, long y) {
  return x >= 0 && y >= 0 && x < c->mWidth && y < c->mHeight;
}

// Converts count pixels of row y from column x; columns outside the picture get `outside`.
template <typename Pixel, typename Store>
void Span(const DecompressContext_t* c, long x, long y, int count, Pixel* dest, Pixel outside, Store store) {
  if (dest == nullptr || count <= 0) return;
  if (y < 0 || y >= c->mHeight) {
    std::fill(dest, dest + count, outside);
    return;
  }
  // Clips [x, x + count) to [0, width): for x = -3, count = 10 and width = 5, dest[0..2] and
  // dest[8..9] get `outside`, and columns 0..4 are converted into dest[3..7].
  long first = std::max<long>(x, 0), last = std::min<long>(x + count, c->mWidth);
  for (long i = x; i < first && i < x + count; ++i) dest[i - x] = outside;
  for (long i = std::max(last, first); i < x + count; ++i) dest[i - x] = outside;
  if (first >= last) return;
  // Luma row y; both chroma planes use row y / 2, because one chroma row covers two luma rows.
  const unsigned char* py = c->mpPlanes[0] + y * c->mLumaStride;
  const unsigned char* pu = c->mpPlanes[1] + (y >> 1) * c->mChromaStride;
  const unsigned char* pv = c->mpPlanes[2] + (y >> 1) * c->mChromaStride;
  // store gets row starts and a picture column, so it indexes chroma by column / 2 itself.
  store(py, pu, pv, static_cast<int>(first), static_cast<int>(last - first), dest + (first - x));
}

// Takes 0xAARRGGBB, keeps the top bits of each channel and drops alpha; any format other than 5515
// and 4444 gets the 1555 layout.
uint16_t To16(uint32_t p, EPixelFormat format) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  switch (format) {
    case kPixelFormat5515: return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3));
    case kPixelFormat4444: return static_cast<uint16_t>(0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    default: return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  }
}

}  // namespace

ColorConverter_t* OpenColorConverter(IAllocator* allocator) {
  auto* t = static_cast<ColorConverter_t*>(IAllocator_Malloc(allocator, sizeof(ColorConverter_t)));
  if (t == nullptr) return nullptr;
  // For each index, the luma word holds the luma term in all lanes, the V word the V parts of R
  // and G, and the U word the U parts of G and B, with a bias of 256 on every chroma lane, so a
  // sum holds result + 512 per lane. For c = 112 the V word's R lane is 179 + 256 = 435, and the
  // largest R sum, 254 + 435 + 256 = 945, still fits in 10 bits.
  for (int i = 0; i < 256; ++i) {
    const int l = LumaTerm(i), c = Chroma(i);
    t->mWords[i] = Lanes(l, l, l);
    t->mWords[256 + i] = Lanes(((409 * c + 128) >> 8) + 256, ((-208 * c + 128) >> 8) + 256, 256);
    t->mWords[512 + i] = Lanes(256, ((-100 * c + 128) >> 8) + 256, ((516 * c) >> 8) + 256);
  }
  return t;
}

void CloseColorConverter(ColorConverter_t* converter) { IAllocator_Free(converter); }

int BlitYUVto32(void* context, long x, long y, int count, uint32_t* dest) {
  if (context == nullptr) return 0;
  const DecompressContext_t* c = WithPicture(context);
  if (c == nullptr) {
    // A missing picture gives opaque black, while columns outside an existing picture get 0.
    if (dest != nullptr && count > 0) std::fill(dest, dest + count, kOpaqueBlack);
    return 0;
  }
  const ColorConverter_t* t = c->mpColor;
  Span<uint32_t>(c, x, y, count, dest, 0u,
                 [t](const unsigned char* py, const unsigned char* pu, const unsigned char* pv, int first, int n,
                     uint32_t* out) { ConvertCharYUV12ToRGBASpan(t, py, pu, pv, first, n, out); });
  return 0;
}

int BlitYUVto32Single(void* context, long x, long y, uint32_t* dest) {
  if (context == nullptr || dest == nullptr) return 0;
  const DecompressContext_t* c = WithPicture(context);
  // As with spans, black for a missing picture and 0 for a coordinate outside it.
  if (c == nullptr) {
    *dest = kOpaqueBlack;
  } else if (!Inside(c, x, y)) {
    *dest = 0;
  } else {
    *dest = ConvertPixel(c->mpColor, c->mpPlanes[0][y * c->mLumaStride + x],
                         c->mpPlanes[1][(y >> 1) * c->mChromaStride + (x >> 1)],
                         c->mpPlanes[2][(y >> 1) * c->mChromaStride + (x >> 1)]);
  }
  return 0;
}

int BlitYUVto16(void* context, long x, long y, int count, uint16_t* dest, EPixelFormat format) {
  if (context == nullptr) return 0;
  const DecompressContext_t* c = WithPicture(context);
  if (c == nullptr) {
    // Unlike the 32-bit span, a missing picture gives 0 here, not black.
    if (dest != nullptr && count > 0) std::fill(dest, dest + count, uint16_t{0});
    return 0;
  }
  const ColorConverter_t* t = c->mpColor;
  Span<uint16_t>(c, x, y, count, dest, uint16_t{0},
                 [t, format](const unsigned char* py, const unsigned char* pu, const unsigned char* pv, int first,
                             int n, uint16_t* out) {
                   // Each pixel goes through the table and is then narrowed; this span has no SIMD
                   // path.
                   for (int i = 0; i < n; ++i) {
                     const int px = first + i;
                     out[i] = To16(ConvertPixel(t, py[px], pu[px >> 1], pv[px >> 1]), format);
                   }
                 });
  return 0;
}

int BlitYUVto16Single(void* context, long x, long y, uint16_t* dest, EPixelFormat format) {
  if (context == nullptr || dest == nullptr) return 0;
  uint32_t pixel;
  // The 32-bit result is narrowed only for a pixel inside an existing picture; otherwise 0 is
  // stored, also when the picture is missing.
  BlitYUVto32Single(context, x, y, &pixel);
  *dest = (WithPicture(context) != nullptr && Inside(WithPicture(context), x, y)) ? To16(pixel, format) : 0;
  return 0;
}

int CreateBGRAFromYUV(void* context, VKImage_t* image) {
  // Any image format other than 3 is refused before anything else is checked, even with a null
  // context.
  if (image != nullptr && image->mFormat != 3) return kVKErrorImageFormat;
  const DecompressContext_t* c = WithPicture(context);
  if (c == nullptr || image == nullptr || image->mpPixels == nullptr) return 0;
  // Never past the image: its own size and stride bound what is written.
  const int rows = std::min(c->mHeight, image->mHeight);
  const int columns = std::min({c->mWidth, image->mWidth, image->mStride / 4});
  if (rows <= 0 || columns <= 0) return 0;
  auto* base = reinterpret_cast<unsigned char*>(image->mpPixels);
  const ptrdiff_t stride = image->mStride;
  // A bottom-up image starts at its own last row and is walked with a negative stride: for mHeight
  // 480 and stride 2560, picture row 0 lands at byte 479 x 2560 and row 1 2560 bytes before it.
  unsigned char* first = image->mBottomUp ? base + static_cast<ptrdiff_t>(image->mHeight - 1) * stride : base;
  ConvertCharYUV12ToBGRA(c->mpColor, c->mpPlanes[0], c->mpPlanes[1], c->mpPlanes[2], c->mLumaStride, c->mChromaStride,
                         columns, rows, first, image->mBottomUp ? -stride : stride);
  return 0;
}
