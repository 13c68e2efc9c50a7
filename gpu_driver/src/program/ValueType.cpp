// The GL names of the linker's value types.
#include <tg4/Program.h>

namespace EGL {

uint32_t __conv_program_value_type_to_gl(int type) {
  switch (type) {
    case 1: return 0x1406;   // GL_FLOAT
    case 2: return 0x8B50;   // GL_FLOAT_VEC2
    case 3: return 0x8B51;   // GL_FLOAT_VEC3
    case 4: return 0x8B52;   // GL_FLOAT_VEC4
    case 5: return 0x8B5A;   // GL_FLOAT_MAT2
    case 6: return 0x8B5B;   // GL_FLOAT_MAT3
    case 7: return 0x8B5C;   // GL_FLOAT_MAT4
    case 8: return 0x1404;   // GL_INT
    case 9: return 0x8B53;   // GL_INT_VEC2
    case 10: return 0x8B54;  // GL_INT_VEC3
    case 11: return 0x8B55;  // GL_INT_VEC4
    case 23: return 0x8B56;  // GL_BOOL
    case 24: return 0x8B57;  // GL_BOOL_VEC2
    case 25: return 0x8B58;  // GL_BOOL_VEC3
    case 26: return 0x8B59;  // GL_BOOL_VEC4
    case 28: return 0x8B5E;  // GL_SAMPLER_2D
    case 30: return 0x8B60;  // GL_SAMPLER_CUBE
    default: return 0;
  }
}

}  // namespace EGL
