// The last step of the AVX2 colour rows: clamped 16-bit R, G and B of thirty-two pixels, in the
// order the in-lane unpacks of a 32-byte luma row leave them (first halves: pixels 0-7 | 16-23,
// second halves: 8-15 | 24-31), stored as BGRA pixels in order.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

__attribute__((target("avx2"))) inline __attribute__((always_inline)) void StoreBGRA32(const __m256i* r,
                                                                                       const __m256i* g,
                                                                                       const __m256i* b, void* out) {
  const __m256i rb = _mm256_packus_epi16(r[0], r[1]), gb = _mm256_packus_epi16(g[0], g[1]);
  const __m256i bb = _mm256_packus_epi16(b[0], b[1]), a = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i bg0 = _mm256_unpacklo_epi8(bb, gb), bg1 = _mm256_unpackhi_epi8(bb, gb);
  const __m256i ra0 = _mm256_unpacklo_epi8(rb, a), ra1 = _mm256_unpackhi_epi8(rb, a);
  const __m256i p0 = _mm256_unpacklo_epi16(bg0, ra0);  // 0-3 | 16-19
  const __m256i p1 = _mm256_unpackhi_epi16(bg0, ra0);  // 4-7 | 20-23
  const __m256i p2 = _mm256_unpacklo_epi16(bg1, ra1);  // 8-11 | 24-27
  const __m256i p3 = _mm256_unpackhi_epi16(bg1, ra1);  // 12-15 | 28-31
  __m256i* o = static_cast<__m256i*>(out);
  _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
  _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
  _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
}
#endif
