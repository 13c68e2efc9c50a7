// Host only: stands in for the outside OpenGL ES libraries' value conversion.
#include "pxgpu/DataConvert.h"

#include <cstdint>

namespace {
// Both exported conversions share this. `Out` is built from a 32-bit int whichever the output type
// is.
template <typename Out>
int Convert(Out* dst, const void* src, int type, int count) {
  // An unknown type is found inside the loop, so it fails at the first value before anything is
  // written.
  if (dst == nullptr || src == nullptr || count < 0) return 0;
  for (int i = 0; i < count; ++i) {
    switch (type) {
      case EGL_DATATYPE_INT: dst[i] = Out(static_cast<const int32_t*>(src)[i]); break;
      case EGL_DATATYPE_FLOAT: {
        float f = static_cast<const float*>(src)[i];
        // Values at or beyond the int32 range clamp to its limits, and NaN (`f == f` false) gives
        // 0. Anything else truncates toward zero: 2.7 gives 2, and -2.7 gives -2.
        dst[i] = Out(f >= 2147483647.0f ? INT32_MAX : f <= -2147483648.0f ? INT32_MIN : f == f ? int32_t(f) : 0);
        break;
      }
      // Integer division truncates toward zero: 0x18000 (1.5) gives 1, and -0x18000 gives -1.
      case EGL_DATATYPE_FIXED: dst[i] = Out(static_cast<const int32_t*>(src)[i] / 65536); break;
      default: return 0;
    }
  }
  return 1;
}
}  // namespace

extern "C" int DataConvert_to_enumv(unsigned* dst, const void* src, int type, int count) {
  return Convert(dst, src, type, count);
}

extern "C" int DataConvert_to_intv(int* dst, const void* src, int type, int count) {
  return Convert(dst, src, type, count);
}
