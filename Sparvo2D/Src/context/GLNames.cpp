// Context generations of GL names, and the alpha decision shared by the chunk kinds.
#include "context/GLNames.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

namespace gl_names {
namespace {
uint32_t gGeneration = 1;
}

uint32_t Generation() { return gGeneration; }

void EndGeneration() { ++gGeneration; }

bool FormatHasAlpha(int internalFormat) {
  switch (internalFormat) {
    case GL_RGBA:
    case GL_PALETTE4_RGBA8_OES:
    case GL_PALETTE4_RGBA4_OES:
    case GL_PALETTE8_RGBA8_OES:
    case GL_PALETTE8_RGBA4_OES: return true;
    default: return false;
  }
}

}  // namespace gl_names
