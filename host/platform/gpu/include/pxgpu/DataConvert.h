// Value conversion of the outside OpenGL ES libraries, as the graphics driver calls it: the
// caller's values, given with their data type, come back as enum values or integers.
#pragma once
#include "pxgpu/Export.h"

// Data types of the caller's values.
enum EGL_DATATYPE {
  EGL_DATATYPE_INT = 0,    // GLint / GLenum
  EGL_DATATYPE_FLOAT = 1,  // GLfloat
  EGL_DATATYPE_FIXED = 2,  // GLfixed (16.16)
};

extern "C" {
// Converts `count` values at `src` of type `type` into enum values at `dst`. 1, or 0 for an
// unknown type or a null pointer.
PXGPU_API int DataConvert_to_enumv(unsigned* dst, const void* src, int type, int count);
// The same into integers (floats and fixed values truncated toward zero).
PXGPU_API int DataConvert_to_intv(int* dst, const void* src, int type, int count);
}
