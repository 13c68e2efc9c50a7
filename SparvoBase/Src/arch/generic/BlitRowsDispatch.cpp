// Other processors: one build of the blit row kernels, for the target's own vector unit.
#include "internal/BlitRows.h"

#include <cstring>

#include "internal/BlitPixels.h"
#include "internal/BlitRowVectors.h"

namespace blit {

namespace {
using namespace vec;

#define BLIT_KERNEL_ATTR
// The kernels from the include are built here with the Base suffix and no target attribute.
#define BLIT_KERNEL(name) name##Base
#include "internal/BlitRowKernels.inc"
#undef BLIT_KERNEL_ATTR
#undef BLIT_KERNEL
}  // namespace

// Each public row function forwards its arguments unchanged to the Base kernel. The names match
// the x86-64 dispatch, so callers never depend on the processor.
void BlendFillRow8888(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  BlendFillRow8888Base(p, n, r, g, b, a);
}
void BlendCopyRow8888(uint8_t* d, const uint8_t* s, int n) { BlendCopyRow8888Base(d, s, n); }
void FillRow32(uint8_t* p, int n, uint32_t word) { FillRow32Base(p, n, word); }
void FillRow16(uint8_t* p, int n, uint16_t word) { FillRow16Base(p, n, word); }
void PackRow565(uint8_t* d, const uint8_t* s, int n) { PackRow565Base(d, s, n); }
void BlendFillRow565(uint8_t* p, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  BlendFillRow565Base(p, n, r, g, b, a);
}

}  // namespace blit
