// x86-64: the blit row kernels built for AVX2 and for the baseline; the first call picks the
// one the processor runs (a plain check, so that no loader-time resolver runs before the
// process is set up).
#include "internal/BlitRows.h"

#include <cstring>

#include "internal/BlitPixels.h"
#include "internal/BlitRowVectors.h"

namespace blit {

namespace {
using namespace vec;

#define BLIT_KERNEL_ATTR __attribute__((target("avx2")))
#define BLIT_KERNEL(name) name##Avx2
#include "internal/BlitRowKernels.inc"
#undef BLIT_KERNEL_ATTR
#undef BLIT_KERNEL

#define BLIT_KERNEL_ATTR
#define BLIT_KERNEL(name) name##Base
#include "internal/BlitRowKernels.inc"
#undef BLIT_KERNEL_ATTR
#undef BLIT_KERNEL

bool Avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
}  // namespace

void BlendFillRow8888(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  Avx2() ? BlendFillRow8888Avx2(p, n, r, g, b, a) : BlendFillRow8888Base(p, n, r, g, b, a);
}
void BlendCopyRow8888(uint8_t* d, const uint8_t* s, int n) {
  Avx2() ? BlendCopyRow8888Avx2(d, s, n) : BlendCopyRow8888Base(d, s, n);
}
void FillRow32(uint8_t* p, int n, uint32_t word) { Avx2() ? FillRow32Avx2(p, n, word) : FillRow32Base(p, n, word); }
void FillRow16(uint8_t* p, int n, uint16_t word) { Avx2() ? FillRow16Avx2(p, n, word) : FillRow16Base(p, n, word); }
void PackRow565(uint8_t* d, const uint8_t* s, int n) { Avx2() ? PackRow565Avx2(d, s, n) : PackRow565Base(d, s, n); }
void BlendFillRow565(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  Avx2() ? BlendFillRow565Avx2(p, n, r, g, b, a) : BlendFillRow565Base(p, n, r, g, b, a);
}

}  // namespace blit
