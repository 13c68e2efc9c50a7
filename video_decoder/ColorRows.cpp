// Row conversion. The table path gives one pixel from three words; the SSE2 and AVX2 paths
// compute the same numbers sixteen or thirty-two pixels at a time in 16-bit lanes, using exact splits of the constants
// (298 = 256 + 42, 409 = 256 + 153, 516 = 512 + 4) so that no product leaves 16 bits.
#include "ColorRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Marks the AVX2 code as compiled in; HaveAvx2 decides on each call whether it runs.
#define VELVIK_AVX2 1
#endif

#include "ColorConvert.h"
#include "ColorStore.h"

namespace {

// Bit 9 of each lane, counting from lane starts 22, 12 and 2; a lane with bit 9 set and bit 8
// clear lies in 512..767, a result of 0..255.
const uint32_t kLaneBit9 = (1u << 31) | (1u << 21) | (1u << 11);
// Bit 8 of each lane, set in a lane sum of 256..511 or 768 and above.
const uint32_t kLaneBit8 = (1u << 30) | (1u << 20) | (1u << 10);

// Removes the 512 bias of one lane and clamps to 0..255: a lane of 945 gives 255, one of 333 gives
// 0.
inline uint32_t ClampLane(uint32_t sum, int shift) {
  int value = static_cast<int>((sum >> shift) & 0x3FF) - 512;
  return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace

// Indices must lie in 0..255; V picks from the second block of words and U from the third.
uint32_t ConvertPixel(const ColorConverter_t* t, int y, int u, int v) {
  // One integer add sums all three lanes; no carry crosses lanes. For Y = U = V = 128 every lane
  // is 130 + 512 = 642, bit 9 set and bit 8 clear, so the fast return gives 0xFF828282.
  const uint32_t sum = t->mWords[y] + t->mWords[256 + v] + t->mWords[512 + u];
  // Every lane lies in 512..767 (bit 9 set, bit 8 clear) unless it needs clamping.
  if (((sum & kLaneBit9) ^ kLaneBit9) | (sum & kLaneBit8))
    return 0xFF000000u | ClampLane(sum, 22) << 16 | ClampLane(sum, 12) << 8 | ClampLane(sum, 2);
  // Fast case: the low 8 bits of each lane are already the channel.
  return 0xFF000000u | ((sum >> 22) & 0xFF) << 16 | ((sum >> 12) & 0xFF) << 8 | ((sum >> 2) & 0xFF);
}

#if defined(__SSE2__)
namespace {

// Sixteen pixels from even column x: y[0..15], u[0..7], v[0..7].
inline void Convert16(const unsigned char* y, const unsigned char* u, const unsigned char* v, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i lo = _mm_set1_epi16(-112), hi = _mm_set1_epi16(112);
  // Eight chroma samples, widened to 16 bits, serve the sixteen luma pixels.
  __m128i us = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero);
  __m128i vs = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero);
  us = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(us, c128), lo), hi);
  vs = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(vs, c128), lo), hi);
  // Chroma terms of eight samples.
  const __m128i rv =
      _mm_add_epi16(vs, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(vs, _mm_set1_epi16(153)), c128), 8));
  // As in the table, gu is (-100 x U + 128) >> 8 and gv is (-208 x V + 128) >> 8; rv above equals
  // (409 x V + 128) >> 8, because 256 x V divides by 256 exactly.
  const __m128i gu = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(us, _mm_set1_epi16(-100)), c128), 8);
  const __m128i gv = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(vs, _mm_set1_epi16(-208)), c128), 8);
  const __m128i g = _mm_add_epi16(gu, gv);
  // bu equals (516 x U) >> 8 with no rounding term, as in the table: 2 x U is the exact part and
  // (4 x U) >> 8 adds the rest.
  const __m128i bu = _mm_add_epi16(_mm_slli_epi16(us, 1), _mm_srai_epi16(_mm_slli_epi16(us, 2), 8));

  const __m128i ybytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  const __m128i ylo = _mm_set1_epi16(16), yhi = _mm_set1_epi16(235), k42 = _mm_set1_epi16(42),
                k4767 = _mm_set1_epi16(4767);
  __m128i yv[2] = {_mm_unpacklo_epi8(ybytes, zero), _mm_unpackhi_epi8(ybytes, zero)};
  __m128i rgb[2][3];
  for (int h = 0; h < 2; ++h) {
    __m128i yc = _mm_min_epi16(_mm_max_epi16(yv[h], ylo), yhi);
    // yp equals LumaTerm: yc + ((42 x yc - 4767) >> 8) is (298 x yc - 4767) >> 8, so yc = 16 gives
    // 16 + (-4095 >> 8) = 16 - 16 = 0.
    __m128i yp = _mm_add_epi16(yc, _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(yc, k42), k4767), 8));
    // Each chroma term serves two neighbouring pixels.
    __m128i r2 = h ? _mm_unpackhi_epi16(rv, rv) : _mm_unpacklo_epi16(rv, rv);
    __m128i g2 = h ? _mm_unpackhi_epi16(g, g) : _mm_unpacklo_epi16(g, g);
    __m128i b2 = h ? _mm_unpackhi_epi16(bu, bu) : _mm_unpacklo_epi16(bu, bu);
    // The sums stay well inside 16 bits, so clamping is left to the saturating packs.
    rgb[h][0] = _mm_add_epi16(yp, r2);
    rgb[h][1] = _mm_add_epi16(yp, g2);
    rgb[h][2] = _mm_add_epi16(yp, b2);
  }
  // Saturating packs clamp to 0..255.
  const __m128i r = _mm_packus_epi16(rgb[0][0], rgb[1][0]);
  const __m128i gg = _mm_packus_epi16(rgb[0][1], rgb[1][1]);
  const __m128i b = _mm_packus_epi16(rgb[0][2], rgb[1][2]);
  // Alpha is 255 for every pixel.
  const __m128i a = _mm_set1_epi8(static_cast<char>(0xFF));
  // Interleaving B with G and R with A gives bytes B, G, R, A, which is how the 0xAARRGGBB words
  // of ConvertPixel lie in memory on x86.
  const __m128i bg0 = _mm_unpacklo_epi8(b, gg), bg1 = _mm_unpackhi_epi8(b, gg);
  const __m128i ra0 = _mm_unpacklo_epi8(r, a), ra1 = _mm_unpackhi_epi8(r, a);
  __m128i* o = reinterpret_cast<__m128i*>(out);
  // Four unaligned stores write sixteen pixels, 64 bytes.
  _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bg0, ra0));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg0, ra0));
  _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg1, ra1));
  _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg1, ra1));
}

}  // namespace
#endif

#if defined(VELVIK_AVX2)
namespace {

// Thirty-two pixels from even column x with AVX2. In-lane unpacks give each 128-bit half its own
// pixels (0-7 and 16-23, 8-15 and 24-31); the chroma terms, widened across lanes, line up with
// them, and a final lane permute restores pixel order.
__attribute__((target("avx2"))) inline void Convert32(const unsigned char* y, const unsigned char* u,
                                                      const unsigned char* v, uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c128 = _mm256_set1_epi16(128);
  const __m256i lo = _mm256_set1_epi16(-112), hi = _mm256_set1_epi16(112);
  // Sixteen chroma samples, one per pixel pair of the 32, widened across both halves: samples 0-7
  // in the low half, 8-15 in the high.
  __m256i us = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)));
  __m256i vs = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
  us = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(us, c128), lo), hi);
  vs = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(vs, c128), lo), hi);
  const __m256i rv = _mm256_add_epi16(
      vs, _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(vs, _mm256_set1_epi16(153)), c128), 8));
  const __m256i gu = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(us, _mm256_set1_epi16(-100)), c128), 8);
  const __m256i gv = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(vs, _mm256_set1_epi16(-208)), c128), 8);
  const __m256i g = _mm256_add_epi16(gu, gv);
  const __m256i bu = _mm256_add_epi16(_mm256_slli_epi16(us, 1), _mm256_srai_epi16(_mm256_slli_epi16(us, 2), 8));

  const __m256i ybytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  const __m256i ylo = _mm256_set1_epi16(16), yhi = _mm256_set1_epi16(235), k42 = _mm256_set1_epi16(42),
                k4767 = _mm256_set1_epi16(4767);
  const __m256i yv[2] = {_mm256_unpacklo_epi8(ybytes, zero), _mm256_unpackhi_epi8(ybytes, zero)};
  __m256i rgb[2][3];
  for (int h = 0; h < 2; ++h) {
    __m256i yc = _mm256_min_epi16(_mm256_max_epi16(yv[h], ylo), yhi);
    __m256i yp = _mm256_add_epi16(yc, _mm256_srai_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(yc, k42), k4767), 8));
    __m256i r2 = h ? _mm256_unpackhi_epi16(rv, rv) : _mm256_unpacklo_epi16(rv, rv);
    __m256i g2 = h ? _mm256_unpackhi_epi16(g, g) : _mm256_unpacklo_epi16(g, g);
    __m256i b2 = h ? _mm256_unpackhi_epi16(bu, bu) : _mm256_unpacklo_epi16(bu, bu);
    rgb[h][0] = _mm256_add_epi16(yp, r2);
    rgb[h][1] = _mm256_add_epi16(yp, g2);
    rgb[h][2] = _mm256_add_epi16(yp, b2);
  }
  const __m256i r[2] = {rgb[0][0], rgb[1][0]}, gg[2] = {rgb[0][1], rgb[1][1]}, b[2] = {rgb[0][2], rgb[1][2]};
  // StoreBGRA32 packs and interleaves the channels, then permutes the halves back into pixel
  // order.
  StoreBGRA32(r, gg, b, out);
}

// Runs of 32 in one call, so the constants stay in registers.
__attribute__((target("avx2"))) void ConvertRuns32(const unsigned char* y, const unsigned char* u,
                                                   const unsigned char* v, int runs, uint32_t* out) {
  // Each run moves on 32 luma bytes, 16 chroma bytes and 32 output pixels.
  for (int i = 0; i < runs; ++i) Convert32(y + 32 * i, u + 16 * i, v + 16 * i, out + 32 * i);
}

bool HaveAvx2() {
  // Asked once; the static keeps the answer for later calls.
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

}  // namespace
#endif

void ConvertCharYUV12ToRGBASpan(const ColorConverter_t* t, const unsigned char* y, const unsigned char* u,
                                const unsigned char* v, int x0, int count, uint32_t* out) {
  int x = x0, end = x0 + count;
  if (x < end && (x & 1)) {  // an odd start converts its first pixel alone
    *out++ = ConvertPixel(t, y[x], u[x >> 1], v[x >> 1]);
    ++x;
  }
#if defined(VELVIK_AVX2)
  // The vector paths need an even start so that chroma index x >> 1 serves columns x and x + 1.
  // For x0 = 3 and count = 70, pixel 3 goes alone, two AVX2 runs cover 4..67 and the table does
  // 68..72; without AVX2 the SSE2 loop covers 4..67 in four steps.
  if (HaveAvx2() && end - x >= 32) {
    const int runs = (end - x) / 32;
    ConvertRuns32(y + x, u + (x >> 1), v + (x >> 1), runs, out);
    x += 32 * runs;
    out += 32 * runs;
  }
#endif
#if defined(__SSE2__)
  // Takes what AVX2 left, in blocks of sixteen.
  for (; x + 16 <= end; x += 16, out += 16) Convert16(y + x, u + (x >> 1), v + (x >> 1), out);
#endif
  // The tail goes through the table, and so does every pixel on builds without SSE2.
  for (; x < end; ++x) *out++ = ConvertPixel(t, y[x], u[x >> 1], v[x >> 1]);
}
