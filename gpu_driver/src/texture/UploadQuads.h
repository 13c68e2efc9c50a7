// 4x4 blocks of an upload done four texels at a time where the processor has 128-bit vectors
// (SSE2, which every x86-64 processor has): the same layout copied, and 8888 caller texels
// converted into every 1- and 2-byte format with the same dither, clamp and rounding as the
// per-texel stores. Each gives false when it has no vector form, and the caller then stores the
// block texel by texel. Included by the upload walker only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "texture/TexelFormat.h"
#include "texture/TexelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace EGL {
namespace quad {
using texel::kBayer;

TG4_TEXEL_INLINE __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
TG4_TEXEL_INLINE __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
TG4_TEXEL_INLINE __m128i Load4(const uint8_t* p) {
  int32_t v;
  __builtin_memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
TG4_TEXEL_INLINE void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
TG4_TEXEL_INLINE void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Per row of the 4x4 block, the dither added to each channel byte: the Bayer value shifted right
// by the channel's shift (8: no dither).
struct Dither {
  alignas(16) uint8_t rows[4][16];
  constexpr Dither(int r, int g, int b, int a) : rows() {
    const int shift[4] = {r, g, b, a};
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) rows[y][4 * x + c] = uint8_t(shift[c] >= 8 ? 0 : kBayer[y][x] >> shift[c]);
  }
  TG4_TEXEL_INLINE __m128i Row(int y) const { return _mm_load_si128(reinterpret_cast<const __m128i*>(rows[y])); }
};
inline constexpr Dither k565(1, 2, 1, 8), k5551(1, 1, 1, 8), k4444(0, 0, 0, 0);

// Four rows of 32-bit results below 2^16 to 16 Z-ordered 16-bit texels.
TG4_TEXEL_INLINE void PutQuad16(uint8_t* out, __m128i o0, __m128i o1, __m128i o2, __m128i o3) {
  auto low = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
  Store(out, _mm_shuffle_epi32(_mm_packs_epi32(low(o0), low(o1)), _MM_SHUFFLE(3, 1, 2, 0)));
  Store(out + 16, _mm_shuffle_epi32(_mm_packs_epi32(low(o2), low(o3)), _MM_SHUFFLE(3, 1, 2, 0)));
}

// Four rows of 32-bit results below 256 to 16 Z-ordered bytes.
TG4_TEXEL_INLINE void PutQuad8(uint8_t* out, __m128i o0, __m128i o1, __m128i o2, __m128i o3) {
  __m128i b = _mm_packus_epi16(_mm_packs_epi32(o0, o1), _mm_packs_epi32(o2, o3));
  b = _mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 1, 2, 0));
  Store(out, _mm_shufflehi_epi16(b, _MM_SHUFFLE(3, 1, 2, 0)));
}

TG4_TEXEL_INLINE __m128i Mask(uint32_t m) { return _mm_set1_epi32(int32_t(m)); }

// (30 red + 59 green + 11 blue) / 100 of four colours; the sum is below 2^16 and the division
// is a multiply by ceil(2^22 / 100), exact in that range.
TG4_TEXEL_INLINE __m128i Luminance(__m128i c) {
  const __m128i zero = _mm_setzero_si128(), weights = _mm_setr_epi16(30, 59, 11, 0, 30, 59, 11, 0);
  __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(c, zero), weights);
  __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(c, zero), weights);
  __m128 l = _mm_castsi128_ps(lo), h = _mm_castsi128_ps(hi);
  __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0))),
                              _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1))));
  return _mm_srli_epi32(_mm_mulhi_epu16(sum, _mm_set1_epi32(41944)), 6);
}
}  // namespace quad

template <size_t N>
TG4_TEXEL_INLINE bool CopyQuad(const uint8_t* in, size_t r, uint8_t* out) {
  using namespace quad;
  const uint8_t* in2 = in + 2 * r;
  if constexpr (N == 4) {
    __m128i r0 = Load(in), r1 = Load(in + r), r2 = Load(in2), r3 = Load(in2 + r);
    Store(out, _mm_unpacklo_epi64(r0, r1));
    Store(out + 16, _mm_unpackhi_epi64(r0, r1));
    Store(out + 32, _mm_unpacklo_epi64(r2, r3));
    Store(out + 48, _mm_unpackhi_epi64(r2, r3));
    return true;
  } else if constexpr (N == 2) {
    Store(out, _mm_unpacklo_epi32(Load8(in), Load8(in + r)));
    Store(out + 16, _mm_unpacklo_epi32(Load8(in2), Load8(in2 + r)));
    return true;
  } else if constexpr (N == 1) {
    Store(out, _mm_unpacklo_epi64(_mm_unpacklo_epi16(Load4(in), Load4(in + r)),
                                  _mm_unpacklo_epi16(Load4(in2), Load4(in2 + r))));
    return true;
  } else {
    return false;
  }
}

// The four rows of 8888 texels at in, each converted by row(colours, row number), then put.
template <class Row, class Put>
TG4_TEXEL_INLINE void Rows(const uint8_t* in, size_t r, uint8_t* out, Row row, Put put) {
  put(out, row(quad::Load(in), 0), row(quad::Load(in + r), 1), row(quad::Load(in + 2 * r), 2),
      row(quad::Load(in + 3 * r), 3));
}

template <Texel L>
TG4_TEXEL_INLINE bool ConvertQuad8888(const uint8_t* in, size_t r, uint8_t* out) {
  using namespace quad;
  if constexpr (L == Texel::RGB565) {
    Rows(
        in, r, out,
        [](__m128i c, int y) {
          __m128i v = _mm_adds_epu8(c, k565.Row(y));
          return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi32(v, 8), Mask(0xF800)),
                                           _mm_and_si128(_mm_srli_epi32(v, 5), Mask(0x07E0))),
                              _mm_and_si128(_mm_srli_epi32(v, 19), Mask(0x001F)));
        },
        PutQuad16);
    return true;
  } else if constexpr (L == Texel::RGBA5551) {
    Rows(
        in, r, out,
        [](__m128i c, int y) {
          __m128i v = _mm_adds_epu8(c, k5551.Row(y));
          return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi32(v, 8), Mask(0xF800)),
                                           _mm_and_si128(_mm_srli_epi32(v, 5), Mask(0x07C0))),
                              _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 18), Mask(0x003E)), _mm_srli_epi32(v, 31)));
        },
        PutQuad16);
    return true;
  } else if constexpr (L == Texel::RGBA4444) {
    Rows(
        in, r, out,
        [](__m128i c, int y) {
          __m128i v = _mm_adds_epu8(c, k4444.Row(y));
          return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi32(v, 8), Mask(0xF000)),
                                           _mm_and_si128(_mm_srli_epi32(v, 4), Mask(0x0F00))),
                              _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), Mask(0x00F0)), _mm_srli_epi32(v, 28)));
        },
        PutQuad16);
    return true;
  } else if constexpr (L == Texel::LA88) {
    Rows(
        in, r, out,
        [](__m128i c, int) { return _mm_or_si128(Luminance(c), _mm_and_si128(_mm_srli_epi32(c, 16), Mask(0xFF00))); },
        PutQuad16);
    return true;
  } else if constexpr (L == Texel::L8) {
    Rows(
        in, r, out, [](__m128i c, int) { return Luminance(c); }, PutQuad8);
    return true;
  } else if constexpr (L == Texel::A8) {
    Rows(
        in, r, out, [](__m128i c, int) { return _mm_srli_epi32(c, 24); }, PutQuad8);
    return true;
  } else {
    return false;
  }
}

}  // namespace EGL

#else

namespace EGL {
template <size_t N>
bool CopyQuad(const uint8_t*, size_t, uint8_t*) {
  return false;
}
template <Texel L>
bool ConvertQuad8888(const uint8_t*, size_t, uint8_t*) {
  return false;
}
}  // namespace EGL

#endif
