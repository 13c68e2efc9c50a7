// Whole pictures two rows at a time: the chroma terms of a chroma row serve both luma rows. With
// AVX2, thirty-two pixels of each row a step; Y' is a high multiply, since
// (298 x (Y - 16) + 1) >> 8 equals (298 x (Y - 16)) >> 8 (the product is even).
#include <cstring>

#include "ColorRows.h"
#include "ColorStore.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELVIK_PAIRS_AVX2 1
#endif

namespace {

void TableRow(const ColorConverter_t* t, const unsigned char* y, const unsigned char* u, const unsigned char* v,
              int width, unsigned char* out) {
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = ConvertPixel(t, y[x], u[x >> 1], v[x >> 1]);
    memcpy(out + 4 * x, &pixel, 4);
  }
}

#if defined(VELVIK_PAIRS_AVX2)
#define PAIRS_AVX2 __attribute__((target("avx2"))) inline __attribute__((always_inline))

// Thirty-two pixels of one row with the chroma terms already spread to pixel pairs.
PAIRS_AVX2 void Row32(const unsigned char* y, const __m256i* rv, const __m256i* g, const __m256i* bu,
                      unsigned char* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  // Y - 16 within 0 .. 219, in the high byte of each lane.
  const __m256i ys =
      _mm256_min_epu8(_mm256_subs_epu8(bytes, _mm256_set1_epi8(16)), _mm256_set1_epi8(static_cast<char>(219)));
  const __m256i k298 = _mm256_set1_epi16(298);
  const __m256i yp[2] = {_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, ys), k298),
                         _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, ys), k298)};
  __m256i r[2], gg[2], b[2];
  for (int h = 0; h < 2; ++h) {
    r[h] = _mm256_add_epi16(yp[h], rv[h]);
    gg[h] = _mm256_add_epi16(yp[h], g[h]);
    b[h] = _mm256_add_epi16(yp[h], bu[h]);
  }
  StoreBGRA32(r, gg, b, out);
}

// Runs of thirty-two pixels of two rows over one chroma row.
__attribute__((target("avx2"))) void PairRuns32(const unsigned char* y0, const unsigned char* y1,
                                                const unsigned char* u, const unsigned char* v, int runs,
                                                unsigned char* out0, unsigned char* out1) {
  const __m256i c128 = _mm256_set1_epi16(128);
  const __m256i lo = _mm256_set1_epi16(-112), hi = _mm256_set1_epi16(112);
  for (int i = 0; i < runs; ++i) {
    __m256i us = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16 * i)));
    __m256i vs = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * i)));
    us = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(us, c128), lo), hi);
    vs = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(vs, c128), lo), hi);
    // 409 = 256 + 153 and 516 = 512 + 4: no product leaves 16 bits.
    const __m256i rv = _mm256_add_epi16(
        vs, _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(vs, _mm256_set1_epi16(153)), c128), 8));
    const __m256i gu = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(us, _mm256_set1_epi16(-100)), c128), 8);
    const __m256i gv = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(vs, _mm256_set1_epi16(-208)), c128), 8);
    const __m256i g = _mm256_add_epi16(gu, gv);
    const __m256i bu = _mm256_add_epi16(_mm256_slli_epi16(us, 1), _mm256_srai_epi16(_mm256_slli_epi16(us, 2), 8));
    // Each chroma term serves two neighbouring pixels, in the in-lane order of the luma halves.
    const __m256i r2[2] = {_mm256_unpacklo_epi16(rv, rv), _mm256_unpackhi_epi16(rv, rv)};
    const __m256i g2[2] = {_mm256_unpacklo_epi16(g, g), _mm256_unpackhi_epi16(g, g)};
    const __m256i b2[2] = {_mm256_unpacklo_epi16(bu, bu), _mm256_unpackhi_epi16(bu, bu)};
    Row32(y0 + 32 * i, r2, g2, b2, out0 + 128 * i);
    Row32(y1 + 32 * i, r2, g2, b2, out1 + 128 * i);
  }
}

bool HavePairsAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

void FastRow(const ColorConverter_t* t, const unsigned char* y, const unsigned char* u, const unsigned char* v, int x,
             int width, unsigned char* out) {
  if (x >= width) return;
  uint32_t* pixels = reinterpret_cast<uint32_t*>(out + 4 * x);
  if (reinterpret_cast<uintptr_t>(pixels) % alignof(uint32_t) == 0) {
    ConvertCharYUV12ToRGBASpan(t, y, u, v, x, width - x, pixels);
    return;
  }
  TableRow(t, y + x, u + x / 2, v + x / 2, width - x, out + 4 * x);
}

}  // namespace

void ConvertCharYUV12ToBGRA(const ColorConverter_t* t, const unsigned char* y, const unsigned char* u,
                            const unsigned char* v, int lumaStride, int chromaStride, int width, int height,
                            unsigned char* out, ptrdiff_t outStride, ColorPath path) {
  for (int py = 0; py < height; py += 2, y += 2 * static_cast<ptrdiff_t>(lumaStride), u += chromaStride,
           v += chromaStride, out += 2 * outStride) {
    const bool pair = py + 1 < height;
    if (path == kColorPathTable) {
      TableRow(t, y, u, v, width, out);
      if (pair) TableRow(t, y + lumaStride, u, v, width, out + outStride);
      continue;
    }
    int x = 0;
#if defined(VELVIK_PAIRS_AVX2)
    if (pair && HavePairsAvx2()) {
      x = width / 32 * 32;
      PairRuns32(y, y + lumaStride, u, v, width / 32, out, out + outStride);
    }
#endif
    FastRow(t, y, u, v, x, width, out);
    if (pair) FastRow(t, y + lumaStride, u, v, x, width, out + outStride);
  }
}
