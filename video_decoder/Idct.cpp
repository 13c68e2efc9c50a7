// Inverse DCT. The column pass fits in 32 bits for every coefficient the decoder can hold
// (|c| <= 2048); the row pass works in 64 bits, because extreme blocks take its sums past 32.
#include "Idct.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

enum : int32_t {
  k0298 = 2446,
  k0390 = 3196,
  k0541 = 4433,
  k0765 = 6270,
  k0899 = 7373,
  k1175 = 9633,
  k1501 = 12299,
  k1847 = 15137,
  k1961 = 16069,
  k2053 = 16819,
  k2562 = 20995,
  k3072 = 25172
};

// One butterfly of the flow graph over eight inputs; bias and shift differ between passes.
template <typename T>
inline void Butterfly(T d0, T d1, T d2, T d3, T d4, T d5, T d6, T d7, T bias, int shift, T* out) {
  T z1 = (d2 + d6) * k0541;
  T t2 = z1 - d6 * k1847;
  T t3 = z1 + d2 * k0765;
  T t0 = (d0 + d4) * 8192 + bias;
  T t1 = (d0 - d4) * 8192 + bias;
  T e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  T z5 = (d7 + d3 + d5 + d1) * k1175;
  T z3 = z5 - (d7 + d3) * k1961;
  T z4 = z5 - (d5 + d1) * k0390;
  z1 = -(d7 + d1) * k0899;
  T z2 = -(d5 + d3) * k2562;
  T o0 = d7 * k0298 + z1 + z3;
  T o1 = d5 * k2053 + z2 + z4;
  T o2 = d3 * k3072 + z2 + z3;
  T o3 = d1 * k1501 + z1 + z4;
  out[0] = (e10 + o3) >> shift;
  out[1] = (e11 + o2) >> shift;
  out[2] = (e12 + o1) >> shift;
  out[3] = (e13 + o0) >> shift;
  out[4] = (e13 - o0) >> shift;
  out[5] = (e12 - o1) >> shift;
  out[6] = (e11 - o2) >> shift;
  out[7] = (e10 - o3) >> shift;
}

// Column pass over the first `columns` columns, of which only the first `rows` rows may be set.
inline void Columns(int32_t* b, int columns, int rows) {
  for (int c = 0; c < columns; ++c) {
    int32_t* p = b + c;
    bool ac = false;
    for (int r = 1; r < rows; ++r) ac |= p[8 * r] != 0;
    if (!ac) {
      int32_t dc = p[0] * 4;
      for (int r = 0; r < 8; ++r) p[8 * r] = dc;
      continue;
    }
    int32_t out[8];
    Butterfly<int32_t>(p[0], p[8], p[16], p[24], rows > 4 ? p[32] : 0, rows > 4 ? p[40] : 0, rows > 4 ? p[48] : 0,
                       rows > 4 ? p[56] : 0, 1024, 11, out);
    for (int r = 0; r < 8; ++r) p[8 * r] = out[r];
  }
}

// Row pass of row r into eight results; `width` columns may be non-zero.
inline void Row(const int32_t* w, int width, int64_t* out) {
  bool ac = false;
  for (int c = 1; c < width; ++c) ac |= w[c] != 0;
  if (!ac) {
    int64_t v = (static_cast<int64_t>(w[0]) + 16) >> 5;
    for (int c = 0; c < 8; ++c) out[c] = v;
    return;
  }
  const bool wide = width > 4;
  Butterfly<int64_t>(w[0], w[1], w[2], w[3], wide ? w[4] : 0, wide ? w[5] : 0, wide ? w[6] : 0, wide ? w[7] : 0, 131072,
                     18, out);
}

inline unsigned char Clamp255(int64_t v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

#if defined(__SSE2__)
// The transform on all eight columns, then all eight rows, at once. The flow graph's products
// are regrouped per input (for example o3 = 11363 d1 + 9633 d3 + 6437 d5 + 2260 d7), which is
// the same integer arithmetic; pairs of 16-bit inputs times 16-bit constants are then single
// _mm_madd_epi16 steps. Exact while every coefficient lies within +-4095 and every column result
// fits 16 bits, which the callers check; other blocks take the scalar path.

inline __m128i Pair(int a, int b) {
  return _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(a) | static_cast<uint32_t>(b) << 16));
}

// a + d57 x the pair of constants, when the upper inputs may be non-zero.
template <bool kUpper>
inline __m128i Upper(__m128i a, __m128i d57, __m128i constants) {
  return kUpper ? _mm_add_epi32(a, _mm_madd_epi16(d57, constants)) : a;
}

// One butterfly over four lanes of interleaved pairs (d0,d4), (d2,d6), (d1,d3), (d5,d7). Without
// kUpper, d4 to d7 are known to be 0: their products are left out (t1 then equals t0).
template <bool kUpper>
inline void Butterfly4(__m128i d04, __m128i d26, __m128i d13, __m128i d57, __m128i bias, int shift, __m128i* out) {
  const __m128i t0 = _mm_add_epi32(_mm_madd_epi16(d04, Pair(8192, 8192)), bias);
  const __m128i t1 = kUpper ? _mm_add_epi32(_mm_madd_epi16(d04, Pair(8192, -8192)), bias) : t0;
  const __m128i t2 = _mm_madd_epi16(d26, Pair(k0541, k0541 - k1847));
  const __m128i t3 = _mm_madd_epi16(d26, Pair(k0541 + k0765, k0541));
  const __m128i e10 = _mm_add_epi32(t0, t3), e13 = _mm_sub_epi32(t0, t3);
  const __m128i e11 = _mm_add_epi32(t1, t2), e12 = _mm_sub_epi32(t1, t2);
  const __m128i o0 = Upper<kUpper>(_mm_madd_epi16(d13, Pair(k1175 - k0899, k1175 - k1961)), d57,
                                   Pair(k1175, k0298 - k0899 + k1175 - k1961));
  const __m128i o1 = Upper<kUpper>(_mm_madd_epi16(d13, Pair(k1175 - k0390, k1175 - k2562)), d57,
                                   Pair(k2053 - k2562 + k1175 - k0390, k1175));
  const __m128i o2 = Upper<kUpper>(_mm_madd_epi16(d13, Pair(k1175, k3072 - k2562 + k1175 - k1961)), d57,
                                   Pair(k1175 - k2562, k1175 - k1961));
  const __m128i o3 = Upper<kUpper>(_mm_madd_epi16(d13, Pair(k1501 - k0899 + k1175 - k0390, k1175)), d57,
                                   Pair(k1175 - k0390, k1175 - k0899));
  out[0] = _mm_srai_epi32(_mm_add_epi32(e10, o3), shift);
  out[1] = _mm_srai_epi32(_mm_add_epi32(e11, o2), shift);
  out[2] = _mm_srai_epi32(_mm_add_epi32(e12, o1), shift);
  out[3] = _mm_srai_epi32(_mm_add_epi32(e13, o0), shift);
  out[4] = _mm_srai_epi32(_mm_sub_epi32(e13, o0), shift);
  out[5] = _mm_srai_epi32(_mm_sub_epi32(e12, o1), shift);
  out[6] = _mm_srai_epi32(_mm_sub_epi32(e11, o2), shift);
  out[7] = _mm_srai_epi32(_mm_sub_epi32(e10, o3), shift);
}

// The butterfly down eight vectors of eight 16-bit lanes; 32-bit results in lo (lanes 0-3)
// and hi (lanes 4-7).
template <bool kUpper>
inline void Butterfly8(const __m128i* d, __m128i bias, int shift, __m128i* lo, __m128i* hi) {
  Butterfly4<kUpper>(_mm_unpacklo_epi16(d[0], d[4]), _mm_unpacklo_epi16(d[2], d[6]), _mm_unpacklo_epi16(d[1], d[3]),
                     _mm_unpacklo_epi16(d[5], d[7]), bias, shift, lo);
  Butterfly4<kUpper>(_mm_unpackhi_epi16(d[0], d[4]), _mm_unpackhi_epi16(d[2], d[6]), _mm_unpackhi_epi16(d[1], d[3]),
                     _mm_unpackhi_epi16(d[5], d[7]), bias, shift, hi);
}

inline void Transpose8(const __m128i* r, __m128i* c) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  c[0] = _mm_unpacklo_epi64(b0, b4);
  c[1] = _mm_unpackhi_epi64(b0, b4);
  c[2] = _mm_unpacklo_epi64(b1, b5);
  c[3] = _mm_unpackhi_epi64(b1, b5);
  c[4] = _mm_unpacklo_epi64(b2, b6);
  c[5] = _mm_unpackhi_epi64(b2, b6);
  c[6] = _mm_unpacklo_epi64(b3, b7);
  c[7] = _mm_unpackhi_epi64(b3, b7);
}

// Nonzero lanes where a 32-bit value does not fit 16 bits.
inline __m128i OutOf16(__m128i v) { return _mm_srli_epi32(_mm_add_epi32(v, _mm_set1_epi32(0x8000)), 16); }

// The transform of eight rows of 16-bit coefficients (each within +-4095) into eight rows of
// 16-bit results; false when a column result does not fit 16 bits (the scalar path serves).
inline bool TransformRows(const __m128i* d, __m128i* rows) {
  __m128i lo[8], hi[8], mid[8], cols[8], wide = _mm_setzero_si128();
  Butterfly8<true>(d, _mm_set1_epi32(1024), 11, lo, hi);
  for (int r = 0; r < 8; ++r) {
    wide = _mm_or_si128(wide, _mm_or_si128(OutOf16(lo[r]), OutOf16(hi[r])));
    mid[r] = _mm_packs_epi32(lo[r], hi[r]);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(wide, _mm_setzero_si128())) != 0xFFFF) return false;
  Transpose8(mid, cols);
  Butterfly8<true>(cols, _mm_set1_epi32(131072), 18, lo, hi);
  for (int k = 0; k < 8; ++k) mid[k] = _mm_packs_epi32(lo[k], hi[k]);
  Transpose8(mid, rows);
  return true;
}

// The same for a block whose coefficients all lie in its top-left 4 x 4 corner (rows d[0..3]):
// the column pass has four columns and four inputs, the row pass four inputs.
inline bool TransformRowsCorner(const __m128i* d, __m128i* rows) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo[8], hi[8], mid[8], cols[8], wide = zero;
  Butterfly4<false>(_mm_unpacklo_epi16(d[0], zero), _mm_unpacklo_epi16(d[2], zero), _mm_unpacklo_epi16(d[1], d[3]),
                    zero, _mm_set1_epi32(1024), 11, lo);
  for (int r = 0; r < 8; ++r) {
    wide = _mm_or_si128(wide, OutOf16(lo[r]));
    mid[r] = _mm_packs_epi32(lo[r], zero);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(wide, zero)) != 0xFFFF) return false;
  // Four columns of eight rows.
  const __m128i a0 = _mm_unpacklo_epi16(mid[0], mid[1]), a1 = _mm_unpacklo_epi16(mid[2], mid[3]);
  const __m128i a2 = _mm_unpacklo_epi16(mid[4], mid[5]), a3 = _mm_unpacklo_epi16(mid[6], mid[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a1), b1 = _mm_unpackhi_epi32(a0, a1);
  const __m128i b2 = _mm_unpacklo_epi32(a2, a3), b3 = _mm_unpackhi_epi32(a2, a3);
  cols[0] = _mm_unpacklo_epi64(b0, b2);
  cols[1] = _mm_unpackhi_epi64(b0, b2);
  cols[2] = _mm_unpacklo_epi64(b1, b3);
  cols[3] = _mm_unpackhi_epi64(b1, b3);
  cols[4] = cols[5] = cols[6] = cols[7] = zero;
  Butterfly8<false>(cols, _mm_set1_epi32(131072), 18, lo, hi);
  for (int k = 0; k < 8; ++k) mid[k] = _mm_packs_epi32(lo[k], hi[k]);
  Transpose8(mid, rows);
  return true;
}

// The whole transform into eight rows of 16-bit results; false when the block needs the scalar
// path (its coefficients or column results are too large for 16-bit lanes).
inline bool Transform(const int32_t* block, __m128i* rows) {
  __m128i d[8], wide = _mm_setzero_si128();
  for (int r = 0; r < 8; ++r) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r + 4));
    wide = _mm_or_si128(wide, _mm_or_si128(_mm_srli_epi32(_mm_add_epi32(a, _mm_set1_epi32(4095)), 13),
                                           _mm_srli_epi32(_mm_add_epi32(b, _mm_set1_epi32(4095)), 13)));
    d[r] = _mm_packs_epi32(a, b);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(wide, _mm_setzero_si128())) != 0xFFFF) return false;
  return TransformRows(d, rows);
}

inline bool Transform(const int16_t* block, __m128i* rows) {
  __m128i d[8];
  for (int r = 0; r < 8; ++r) d[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
  return TransformRows(d, rows);
}

template <typename Coefficient>
inline bool ResidualSimd(const Coefficient* block, int16_t* out, int stride) {
  __m128i rows[8];
  if (!Transform(block, rows)) return false;
  for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * stride), rows[r]);
  return true;
}

template <typename Coefficient>
inline bool PixelSimd(const Coefficient* block, unsigned char* out, int stride) {
  __m128i rows[8];
  if (!Transform(block, rows)) return false;
  for (int r = 0; r < 8; ++r)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * stride), _mm_packus_epi16(rows[r], rows[r]));
  return true;
}
#endif

// The row pass of all eight rows into the output, each value passed through `store`.
template <int kWidth, typename Out, typename Store>
inline void RowsOut(const int32_t* block, Out* out, int stride, Store store) {
  int64_t row[8];
  for (int r = 0; r < 8; ++r, out += stride) {
    Row(block + 8 * r, kWidth, row);
    for (int c = 0; c < 8; ++c) out[c] = store(row[c]);
  }
}

inline int16_t Residual(int64_t v) { return static_cast<int16_t>(v); }

}  // namespace

void InvDctFixedPoint(int32_t* block, int16_t* out, int stride) {
#if defined(__SSE2__)
  if (ResidualSimd(block, out, stride)) return;
#endif
  Columns(block, 8, 8);
  RowsOut<8>(block, out, stride, Residual);
}

void InvDctFixedPointIntra(int32_t* block, unsigned char* out, int stride) {
#if defined(__SSE2__)
  if (PixelSimd(block, out, stride)) return;
#endif
  Columns(block, 8, 8);
  RowsOut<8>(block, out, stride, Clamp255);
}

void InvDct1FixedPoint(int32_t* block, int16_t* out, int stride) { InvDctDcResidual(block[0], out, stride); }

void InvDctDcResidual(int32_t dc, int16_t* out, int stride) {
  const int16_t v = static_cast<int16_t>((dc * 4 + 16) >> 5);
#if defined(__SSE2__)
  const __m128i row = _mm_set1_epi16(v);
  for (int r = 0; r < 8; ++r, out += stride) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), row);
#else
  for (int r = 0; r < 8; ++r, out += stride)
    for (int c = 0; c < 8; ++c) out[c] = v;
#endif
}

namespace {
// The 16-bit blocks' scalar path: the coefficients widened into a 32-bit work area.
struct Widened {
  int32_t c[64];
  explicit Widened(const int16_t* block) {
    for (int k = 0; k < 64; ++k) c[k] = block[k];
  }
};
}  // namespace

void InvDctResidual(const int16_t* block, int16_t* out, int stride) {
#if defined(__SSE2__)
  if (ResidualSimd(block, out, stride)) return;
#endif
  InvDctFixedPoint(Widened(block).c, out, stride);
}

void InvDctResidualCorner(const int16_t* block, int16_t* out, int stride) {
#if defined(__SSE2__)
  __m128i d[4];
  for (int r = 0; r < 4; ++r) d[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
  __m128i rows[8];
  if (TransformRowsCorner(d, rows)) {
    for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * stride), rows[r]);
    return;
  }
#endif
  InvDctResidual(block, out, stride);
}

void InvDctPixels(const int16_t* block, unsigned char* out, int stride) {
#if defined(__SSE2__)
  if (PixelSimd(block, out, stride)) return;
#endif
  InvDctFixedPointIntra(Widened(block).c, out, stride);
}

void InvDct10FixedPoint(int32_t* block, int16_t* out, int stride) {
#if defined(__SSE2__)
  if (ResidualSimd(block, out, stride)) return;  // the full form gives the same numbers
#endif
  Columns(block, 4, 4);
  RowsOut<4>(block, out, stride, Residual);
}
