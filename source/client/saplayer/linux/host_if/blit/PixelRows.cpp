// The row kernels built for the baseline and, on x86-64 with GCC, for AVX2; the first call
// picks the one the processor runs (a plain check: no loader-time resolver runs before the
// process is set up). Clang refuses the wide vectors outside their target, so it builds the
// baseline alone.
#include "blit/PixelRows.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXEL_ROWS_AVX2 1
#endif

namespace {
namespace portable {
#define ROWS_ATTR
#define ROWS_BYTES 16
#include "blit/PixelRowKernels.inc"
#undef ROWS_ATTR
#undef ROWS_BYTES
}  // namespace portable

#if defined(PIXEL_ROWS_AVX2)
namespace avx2 {
#define ROWS_ATTR __attribute__((target("avx2")))
#define ROWS_BYTES 32
#include "blit/PixelRowKernels.inc"
#undef ROWS_ATTR
#undef ROWS_BYTES
}  // namespace avx2

bool Avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif
}  // namespace

const PixelRows& PortablePixelRows() { return portable::kRows; }

int PixelRowVariantCount() {
#if defined(PIXEL_ROWS_AVX2)
  if (Avx2()) return 2;
#endif
  return 1;
}

const PixelRows& PixelRowVariant(int index) {
#if defined(PIXEL_ROWS_AVX2)
  if (index == 1 && Avx2()) return avx2::kRows;
#endif
  (void)index;
  return portable::kRows;
}

const PixelRows& ChosenPixelRows() { return PixelRowVariant(PixelRowVariantCount() - 1); }
