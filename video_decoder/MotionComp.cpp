// Motion compensation. The prediction needs no bounds tests: the 16-pixel borders hold every
// vector the decoder can produce (luma -32..31 half pixels, chroma derived from them).
#include "MotionComp.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// One row of eight: prediction by kind (0 copy, 1 horizontal, 2 vertical, 3 diagonal), then the
// residual added with a saturating pack that clamps to 0..255. _mm_avg_epu8 is (a + b + 1) >> 1.
template <int kKind>
inline __m128i PredictRow(const unsigned char* s, int stride) {
  // kKind is a template constant, so each instance keeps just one branch. Only the low eight bytes
  // are loaded, and only those are stored later.
  const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  if (kKind == 0) return p;
  if (kKind == 1) return _mm_avg_epu8(p, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 1)));
  if (kKind == 2) return _mm_avg_epu8(p, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + stride)));
  const __m128i zero = _mm_setzero_si128();
  // The diagonal case widens to 16 bits because four bytes can sum to 1020. For example
  // 10+11+11+12 = 44, then (44+2)>>2 = 11.
  __m128i sum = _mm_add_epi16(_mm_unpacklo_epi8(p, zero),
                              _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 1)), zero));
  sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + stride)), zero));
  sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + stride + 1)), zero));
  sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(2)), 2);
  // Packing the sum with itself puts the result in both halves; callers use only the low eight
  // bytes.
  return _mm_packus_epi16(sum, sum);
}

template <int kKind, bool kWords>
inline void Predict(const unsigned char* src, int srcStride, unsigned char* dst, int dstStride, const int16_t* res,
                    int resStride) {
  const __m128i zero = _mm_setzero_si128();
  for (int r = 0; r < 8; ++r, src += srcStride, dst += dstStride) {
    __m128i p = PredictRow<kKind>(src, srcStride);
    // The eight int16 residuals of a row fill one 16-byte load and are added to the widened
    // prediction. The saturating pack clamps the result: 250+10 becomes 255 and 3-5 becomes 0.
    // With no residual, the prediction is stored as it is.
    if (res) {
      const __m128i sum =
          _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_loadu_si128(reinterpret_cast<const __m128i*>(res)));
      p = _mm_packus_epi16(sum, sum);
      res += resStride;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), p);
  }
}
// (p + q + r + t + 2) >> 2 on sixteen bytes.
inline __m128i Average4(__m128i p, __m128i q, __m128i r, __m128i t) {
  // Each sixteen-byte row is split into low and high halves of eight 16-bit lanes, so that the
  // four-way sum cannot overflow a byte.
  const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
  __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero)),
                             _mm_add_epi16(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(t, zero)));
  __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero)),
                             _mm_add_epi16(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(t, zero)));
  lo = _mm_srli_epi16(_mm_add_epi16(lo, two), 2);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, two), 2);
  return _mm_packus_epi16(lo, hi);
}

// Sixteen predicted bytes plus the eight residuals of each coded half (null: not coded), clamped.
inline __m128i WithResiduals(__m128i p, const int16_t* low, const int16_t* high) {
  // Each half is widened and summed only when its block is coded; when neither is coded, the
  // prediction passes through unpacked.
  if (low == nullptr && high == nullptr) return p;
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
  if (low != nullptr) lo = _mm_add_epi16(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(low)));
  if (high != nullptr) hi = _mm_add_epi16(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)));
  return _mm_packus_epi16(lo, hi);
}

// The luma of a one-vector macroblock in rows of sixteen: the four blocks share the vector, so
// they are one 16 x 16 prediction; each 8 x 8 quarter adds its residual when it is coded
// (mask: top-left 8, top-right 4, bottom-left 2, bottom-right 1).
template <int kKind>
inline __m128i PredictRow16(const unsigned char* s, int stride) {
  // Loads are unaligned, and the interpolating kinds read one column or one row past the sixteen.
  // The 16-pixel borders must therefore cover them.
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  if (kKind == 0) return p;
  if (kKind == 1) return _mm_avg_epu8(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1)));
  if (kKind == 2) return _mm_avg_epu8(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + stride)));
  return Average4(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + stride)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + stride + 1)));
}

// Eight rows of sixteen with the residuals of the coded halves.
template <int kKind>
inline void Predict16Rows(const unsigned char* src, int srcStride, unsigned char* dst, int dstStride,
                          const int16_t* res, bool left, bool right) {
  // The luma residual buffer is sixteen int16 wide, so res steps by 16 per row: the left block's
  // eight values sit at res and the right block's at res + 8.
  for (int r = 0; r < 8; ++r, src += srcStride, dst += dstStride, res += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), WithResiduals(PredictRow16<kKind>(src, srcStride),
                                                                    left ? res : nullptr, right ? res + 8 : nullptr));
  }
}

template <int kKind>
void Predict16(const unsigned char* src, int srcStride, unsigned char* dst, int dstStride, const int16_t* res,
               unsigned mask) {
  // The lower two blocks start eight rows down in both the picture and the residuals (8 rows x 16
  // = 128); mask bits 8 and 4 cover the top row of blocks, 2 and 1 the bottom.
  Predict16Rows<kKind>(src, srcStride, dst, dstStride, res, mask & 8, mask & 4);
  Predict16Rows<kKind>(src + 8 * srcStride, srcStride, dst + 8 * dstStride, dstStride, res + 128, mask & 2, mask & 1);
}

void PredictLuma16(const unsigned char* ref, int stride, int x, int y, int vx, int vy, unsigned char* dst,
                   const int16_t* res, unsigned mask) {
  // vx >> 1 is the whole-pixel part, rounded toward minus infinity for negative vectors, and the
  // low bit marks the half pixel. For vx = 3, vy = -1 the source is at (x+1, y-1) and the kind is
  // 1|2 = 3, diagonal.
  const unsigned char* src = ref + static_cast<ptrdiff_t>(y + (vy >> 1)) * stride + x + (vx >> 1);
  static void (*const kKinds[4])(const unsigned char*, int, unsigned char*, int, const int16_t*, unsigned) = {
      Predict16<0>, Predict16<1>, Predict16<2>, Predict16<3>};
  kKinds[(vx & 1) | (vy & 1) << 1](src, stride, dst, stride, res, mask);
}
// U and V of a macroblock side by side: eight bytes of each in one row of sixteen.
template <int kKind>
inline __m128i PredictRowPair(const unsigned char* u, const unsigned char* v, int stride) {
  // Eight U bytes go in the low half and eight V bytes in the high half, so each SSE operation
  // predicts both planes at once.
  auto both = [](const unsigned char* a, const unsigned char* b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  };
  const __m128i p = both(u, v);
  if (kKind == 0) return p;
  if (kKind == 1) return _mm_avg_epu8(p, both(u + 1, v + 1));
  if (kKind == 2) return _mm_avg_epu8(p, both(u + stride, v + stride));
  return Average4(p, both(u + 1, v + 1), both(u + stride, v + stride), both(u + stride + 1, v + stride + 1));
}

// The chroma residuals: U's eight by eight, then V's.
template <int kKind>
void PredictChromaPair(const unsigned char* u, const unsigned char* v, int stride, unsigned char* dstU,
                       unsigned char* dstV, const int16_t* res, unsigned mask) {
  // Mask bit 32 selects U and bit 16 selects V. The residual rows are eight wide, and V's 8x8
  // block starts 64 values after U's.
  const bool withU = mask & 32, withV = mask & 16;
  for (int r = 0; r < 8; ++r, u += stride, v += stride, dstU += stride, dstV += stride, res += 8) {
    const __m128i p =
        WithResiduals(PredictRowPair<kKind>(u, v, stride), withU ? res : nullptr, withV ? res + 64 : nullptr);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dstU), p);
    // The high half, V's eight bytes, is moved down so that it can be stored with the same 8-byte
    // store.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dstV), _mm_unpackhi_epi64(p, p));
  }
}

void PredictChroma(unsigned char* const* ref, int stride, int x, int y, int cx, int cy, unsigned char* dstU,
                   unsigned char* dstV, const int16_t* res, unsigned mask) {
  // U and V share position and stride, so one offset serves both planes.
  const ptrdiff_t at = static_cast<ptrdiff_t>(y + (cy >> 1)) * stride + x + (cx >> 1);
  static void (*const kKinds[4])(const unsigned char*, const unsigned char*, int, unsigned char*, unsigned char*,
                                 const int16_t*, unsigned) = {PredictChromaPair<0>, PredictChromaPair<1>,
                                                              PredictChromaPair<2>, PredictChromaPair<3>};
  kKinds[(cx & 1) | (cy & 1) << 1](ref[1] + at, ref[2] + at, stride, dstU, dstV, res, mask);
}
#else
// Without SSE2: aligned members read words, unaligned ones bytes.
inline uint32_t Load32(const unsigned char* p) {
  // memcpy reads four bytes at any alignment without breaking the aliasing rules.
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

inline void Store32(unsigned char* p, uint32_t v) { memcpy(p, &v, 4); }

// Byte-wise (a + b + 1) >> 1 on four bytes at once.
inline uint32_t Average4(uint32_t a, uint32_t b) { return (a | b) - (((a ^ b) & 0xFEFEFEFEu) >> 1); }

// The residual can push a pixel outside 0..255, so the sum is clamped; for example 250 + 10
// becomes 255.
inline unsigned char ClampAdd(int p, int r) {
  int v = p + r;
  return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline void AddResidualRow(unsigned char* dst, const unsigned char* pred, const int16_t* res) {
  for (int c = 0; c < 8; ++c) dst[c] = ClampAdd(pred[c], res[c]);
}

// Byte prediction of one row by kind: 0 copy, 1 horizontal, 2 vertical, 3 diagonal.
template <int kKind>
inline void PredictRow(const unsigned char* s, int stride, unsigned char* out) {
  for (int c = 0; c < 8; ++c) {
    if (kKind == 0) out[c] = s[c];
    if (kKind == 1) out[c] = static_cast<unsigned char>((s[c] + s[c + 1] + 1) >> 1);
    if (kKind == 2) out[c] = static_cast<unsigned char>((s[c] + s[c + stride] + 1) >> 1);
    // The diagonal form rounds the four-pixel sum with +2; the intermediate int cannot overflow.
    if (kKind == 3) out[c] = static_cast<unsigned char>((s[c] + s[c + 1] + s[c + stride] + s[c + stride + 1] + 2) >> 2);
  }
}

// Word prediction of one row: copy, horizontal or vertical half.
template <int kKind>
inline void PredictRowWords(const unsigned char* s, int stride, unsigned char* out) {
  // Two four-byte words per row. The word path has no diagonal case, and every caller that needs
  // the diagonal form uses the byte path.
  for (int h = 0; h < 8; h += 4) {
    uint32_t a = Load32(s + h);
    if (kKind == 1) a = Average4(a, Load32(s + h + 1));
    if (kKind == 2) a = Average4(a, Load32(s + h + stride));
    Store32(out + h, a);
  }
}

template <int kKind, bool kWords>
inline void Predict(const unsigned char* src, int srcStride, unsigned char* dst, int dstStride, const int16_t* res,
                    int resStride) {
  unsigned char row[8];
  for (int r = 0; r < 8; ++r, src += srcStride, dst += dstStride) {
    // With a residual, the prediction goes to the row buffer first and is then summed into dst;
    // without one, it is written straight to dst.
    unsigned char* out = res ? row : dst;
    if (kWords)
      PredictRowWords<kKind>(src, srcStride, out);
    else
      PredictRow<kKind>(src, srcStride, out);
    if (res) {
      AddResidualRow(dst, row, res);
      res += resStride;
    }
  }
}

#endif

// These are declared here for both builds. Without SSE2 their definitions come after PredictBlock,
// which they call.
void PredictLuma16(const unsigned char* ref, int stride, int x, int y, int vx, int vy, unsigned char* dst,
                   const int16_t* res, unsigned mask);
// U and V at (x, y) with the chroma vector; res holds U's residuals, then V's (mask bits 32, 16).
void PredictChroma(unsigned char* const* ref, int stride, int x, int y, int cx, int cy, unsigned char* dstU,
                   unsigned char* dstV, const int16_t* res, unsigned mask);

}  // namespace

// Named entry points over Predict. The forms without a residual argument pass null, so the
// prediction is stored unchanged.
void AddIn8x8PlainCopyAligned(const unsigned char* s, int ss, unsigned char* d, int ds, const int16_t* r, int rs) {
  Predict<0, true>(s, ss, d, ds, r, rs);
}
void AddIn8x8PlainCopyUnAligned(const unsigned char* s, int ss, unsigned char* d, int ds, const int16_t* r, int rs) {
  Predict<0, false>(s, ss, d, ds, r, rs);
}
void AddIn8x8HorizInterpolate(const unsigned char* s, int ss, unsigned char* d, int ds, const int16_t* r, int rs) {
  Predict<1, true>(s, ss, d, ds, r, rs);
}
void AddIn8x8VertInterpolateAligned(const unsigned char* s, int ss, unsigned char* d, int ds, const int16_t* r,
                                    int rs) {
  Predict<2, true>(s, ss, d, ds, r, rs);
}
void AddIn8x8VertInterpolateUnaligned(const unsigned char* s, int ss, unsigned char* d, int ds, const int16_t* r,
                                      int rs) {
  Predict<2, false>(s, ss, d, ds, r, rs);
}
void AddIn8x8DiagonalInterpolate(const unsigned char* s, int ss, unsigned char* d, int ds, const int16_t* r, int rs) {
  Predict<3, false>(s, ss, d, ds, r, rs);
}
void AddIn8x8PlainCopyAlignedZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<0, true>(s, ss, d, ds, nullptr, 0);
}
void AddIn8x8PlainCopyUnAlignedZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<0, false>(s, ss, d, ds, nullptr, 0);
}
void AddIn8x8HorizInterpolateAlignedZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<1, true>(s, ss, d, ds, nullptr, 0);
}
void AddIn8x8HorizInterpolateUnalignedZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<1, false>(s, ss, d, ds, nullptr, 0);
}
void AddIn8x8VertInterpolateAlignedZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<2, true>(s, ss, d, ds, nullptr, 0);
}
void AddIn8x8VertInterpolateUnAlignedZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<2, false>(s, ss, d, ds, nullptr, 0);
}
void AddIn8x8DiagonalInterpolateZb(const unsigned char* s, int ss, unsigned char* d, int ds) {
  Predict<3, false>(s, ss, d, ds, nullptr, 0);
}

// Predicts one 8x8 block at (bx, by) displaced by a half-pixel vector, adding the residual when
// res is non-null.
void PredictBlock(const unsigned char* ref, int refStride, int bx, int by, int vx, int vy, unsigned char* dst,
                  int dstStride, const int16_t* res, int resStride) {
  const int sx = bx + (vx >> 1);
  const unsigned char* src = ref + static_cast<ptrdiff_t>(by + (vy >> 1)) * refStride + sx;
  // Only the vector's whole-pixel x offset is tested. vx = -8 gives -4, which is a multiple of 4,
  // so the block is taken as aligned; vx = 6 gives 3, so it is not.
  const bool aligned = ((vx >> 1) & 3) == 0;
  // Bit 0 marks a horizontal half pixel and bit 1 a vertical one, giving copy, horizontal,
  // vertical and diagonal in table order.
  const int kind = (vx & 1) | (vy & 1) << 1;
  if (res != nullptr) {
    static const AddIn8x8Fn kAligned[4] = {AddIn8x8PlainCopyAligned, AddIn8x8HorizInterpolate,
                                           AddIn8x8VertInterpolateAligned, AddIn8x8DiagonalInterpolate};
    static const AddIn8x8Fn kUnaligned[4] = {AddIn8x8PlainCopyUnAligned, AddIn8x8HorizInterpolate,
                                             AddIn8x8VertInterpolateUnaligned, AddIn8x8DiagonalInterpolate};
    (aligned ? kAligned : kUnaligned)[kind](src, refStride, dst, dstStride, res, resStride);
  } else {
    // The same choice of kind and alignment for blocks without a residual.
    static const AddIn8x8ZbFn kAligned[4] = {AddIn8x8PlainCopyAlignedZb, AddIn8x8HorizInterpolateAlignedZb,
                                             AddIn8x8VertInterpolateAlignedZb, AddIn8x8DiagonalInterpolateZb};
    static const AddIn8x8ZbFn kUnaligned[4] = {AddIn8x8PlainCopyUnAlignedZb, AddIn8x8HorizInterpolateUnalignedZb,
                                               AddIn8x8VertInterpolateUnAlignedZb, AddIn8x8DiagonalInterpolateZb};
    (aligned ? kAligned : kUnaligned)[kind](src, refStride, dst, dstStride);
  }
}

#if !defined(__SSE2__)
namespace {
// Without SSE2 the four blocks one by one.
void PredictLuma16(const unsigned char* ref, int stride, int x, int y, int vx, int vy, unsigned char* dst,
                   const int16_t* res, unsigned mask) {
  // Block b sits at ((b&1)*8, (b>>1)*8) and is coded when mask bit 8>>b is set; its residuals
  // start at by*16 + bx in the sixteen-wide buffer.
  for (int b = 0; b < 4; ++b) {
    const int bx = (b & 1) * 8, by = (b >> 1) * 8;
    PredictBlock(ref, stride, x + bx, y + by, vx, vy, dst + by * stride + bx, stride,
                 (mask & (8u >> b)) ? res + by * 16 + bx : nullptr, 16);
  }
}

void PredictChroma(unsigned char* const* ref, int stride, int x, int y, int cx, int cy, unsigned char* dstU,
                   unsigned char* dstV, const int16_t* res, unsigned mask) {
  // V's residuals begin 64 values after U's, matching the layout the SSE2 path reads.
  PredictBlock(ref[1], stride, x, y, cx, cy, dstU, stride, (mask & 32) ? res : nullptr, 8);
  PredictBlock(ref[2], stride, x, y, cx, cy, dstV, stride, (mask & 16) ? res + 64 : nullptr, 8);
}
}  // namespace
#endif

// Fills a 16-pixel margin around the plane with copies of its edge pixels, so that prediction
// reads beyond the picture need no bounds tests. The memory around the plane must be allocated,
// and non-positive sizes do nothing.
void FillPlaneBoundaries(unsigned char* plane, int width, int height, int stride) {
  const int border = 16;
  if (width <= 0 || height <= 0) return;
  unsigned char* row = plane;
  for (int y = 0; y < height; ++y, row += stride) {
    // Each row's left margin takes its first pixel and its right margin its last.
    memset(row - border, row[0], border);
    memset(row + width, row[width - 1], border);
  }
  const unsigned char* first = plane - border;
  const unsigned char* last = plane + static_cast<ptrdiff_t>(height - 1) * stride - border;
  // The top and bottom margins copy the first and last rows including their side margins (width +
  // 32 bytes). The sides must therefore be filled first, which also fills the corners with the
  // corner pixels.
  for (int y = 1; y <= border; ++y) {
    memcpy(plane - static_cast<ptrdiff_t>(y) * stride - border, first, width + 2 * border);
    memcpy(plane + static_cast<ptrdiff_t>(height - 1 + y) * stride - border, last, width + 2 * border);
  }
}

void CopyRefMacroBlock(unsigned char** ref, int x, int y, unsigned char* curY, unsigned char* curU, unsigned char* curV,
                       int lumaStride, int chromaStride) {
  // Copies the co-located 16x16 luma and the two 8x8 chroma blocks, at half the position, without
  // motion.
  const unsigned char* srcY = ref[0] + static_cast<ptrdiff_t>(y) * lumaStride + x;
  for (int r = 0; r < 16; ++r) memcpy(curY + r * lumaStride, srcY + r * lumaStride, 16);
  const ptrdiff_t c = static_cast<ptrdiff_t>(y / 2) * chromaStride + x / 2;
  for (int r = 0; r < 8; ++r) {
    memcpy(curU + r * chromaStride, ref[1] + c + r * chromaStride, 8);
    memcpy(curV + r * chromaStride, ref[2] + c + r * chromaStride, 8);
  }
}

// Halves a luma vector for chroma. Multiples of 4 halve exactly; any other value gives an odd,
// half-pixel result. For example 4 gives 2, 6 gives 3, 5 gives 3, 3 gives 1, and -3 gives -1.
int ChromaFromLuma(int v) {
  if (v == 0) return 0;
  if (v % 4 == 0) return v / 2;
  int m = (std::abs(v) >> 1) | 1;
  return v < 0 ? -m : m;
}

// Derives one chroma component from the sum of four luma components: twice the sum's sixteenths
// plus a table step taken from the remainder, with the sign restored. For example 21 gives 2*1 +
// kRound[5] = 3, and -14 gives -(0 + kRound[14]) = -2.
int ChromaFromLumaSum(int s) {
  static const int kRound[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
  int a = std::abs(s);
  int m = 2 * (a >> 4) + kRound[a & 15];
  return s < 0 ? -m : m;
}

int MotionCompensation(int macroblock, int x, int y, short* types, macroblockvec_t* vectors, unsigned char** ref,
                       unsigned char* curY, unsigned char* curU, unsigned char* curV, short* residual, int lumaStride,
                       int chromaStride, unsigned int mask) {
  // Types outside 0..2 return 44 and nothing is written. Type 2 carries four luma vectors, and its
  // chroma vector comes from their sums.
  const int type = types[macroblock];
  if (type < 0 || type > 2) return 44;
  const macroblockvec_t& v = vectors[macroblock];
  int cx, cy;
  if (type == 2) {
    cx = ChromaFromLumaSum(v.mX[0] + v.mX[1] + v.mX[2] + v.mX[3]);
    cy = ChromaFromLumaSum(v.mY[0] + v.mY[1] + v.mY[2] + v.mY[3]);
  } else {
    cx = ChromaFromLuma(v.mX[0]);
    cy = ChromaFromLuma(v.mY[0]);
  }
  if (type != 2) {
    // With one vector, the four luma blocks form one 16x16 prediction; only the low four mask bits
    // concern luma.
    PredictLuma16(ref[0], lumaStride, x, y, v.mX[0], v.mY[0], curY, residual, mask & 15);
  } else {
    for (int b = 0; b < 4; ++b) {
      const int bx = (b & 1) * 8, by = (b >> 1) * 8;
      // Each block uses its own vector, and its residual is used only when mask bit 8>>b is set.
      const bool coded = (mask & (8u >> b)) != 0;
      PredictBlock(ref[0], lumaStride, x + bx, y + by, v.mX[b], v.mY[b], curY + by * lumaStride + bx, lumaStride,
                   coded ? residual + by * 16 + bx : nullptr, 16);
    }
  }
  // Chroma is at half the luma position. Its residuals follow the 256 luma values, and the full
  // mask is passed because bits 32 and 16 select U and V.
  PredictChroma(ref, chromaStride, x / 2, y / 2, cx, cy, curU, curV, residual + 256, mask);
  return 0;
}
