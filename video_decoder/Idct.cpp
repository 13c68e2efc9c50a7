// Inverse DCT. The column pass fits in 32 bits for every coefficient the decoder can hold
// (|c| <= 2048); the row pass works in 64 bits, because extreme blocks take its sums past 32.
#include "Idct.h"

const uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

enum : int32_t {
  k0298 = 2446, k0390 = 3196, k0541 = 4433, k0765 = 6270, k0899 = 7373, k1175 = 9633,
  k1501 = 12299, k1847 = 15137, k1961 = 16069, k2053 = 16819, k2562 = 20995, k3072 = 25172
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
    Butterfly<int32_t>(p[0], p[8], p[16], p[24], rows > 4 ? p[32] : 0, rows > 4 ? p[40] : 0,
                       rows > 4 ? p[48] : 0, rows > 4 ? p[56] : 0, 1024, 11, out);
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
  Butterfly<int64_t>(w[0], w[1], w[2], w[3], wide ? w[4] : 0, wide ? w[5] : 0, wide ? w[6] : 0,
                     wide ? w[7] : 0, 131072, 18, out);
}

inline unsigned char Clamp255(int64_t v) {
  return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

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
  Columns(block, 8, 8);
  RowsOut<8>(block, out, stride, Residual);
}

void InvDctFixedPointIntra(int32_t* block, unsigned char* out, int stride) {
  Columns(block, 8, 8);
  RowsOut<8>(block, out, stride, Clamp255);
}

void InvDct1FixedPoint(int32_t* block, int16_t* out, int stride) {
  const int16_t v = static_cast<int16_t>((block[0] * 4 + 16) >> 5);
  for (int r = 0; r < 8; ++r, out += stride)
    for (int c = 0; c < 8; ++c) out[c] = v;
}

void InvDct10FixedPoint(int32_t* block, int16_t* out, int stride) {
  Columns(block, 4, 4);
  RowsOut<4>(block, out, stride, Residual);
}
