// gl_checkError: prints one pending GL error by name.
#include <GLES/gl.h>

#include <cstdio>

#include <Sparvo2D/CGraphics2D.h>

// Reads one error from glGetError and prints its name; returns false, printing nothing, when none
// is pending. Each call takes one flag, so several pending errors need repeated calls.
bool gl_checkError() {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return false;
  switch (error) {
    case GL_INVALID_ENUM: std::puts("GL_INVALID_ENUM"); break;
    case GL_INVALID_VALUE: std::puts("GL_INVALID_VALUE"); break;
    case GL_INVALID_OPERATION: std::puts("GL_INVALID_OPERATION"); break;
    case GL_STACK_OVERFLOW: std::puts("GL_STACK_OVERFLOW"); break;
    case GL_STACK_UNDERFLOW: std::puts("GL_STACK_UNDERFLOW"); break;
    case GL_OUT_OF_MEMORY: std::puts("GL_OUT_OF_MEMORY"); break;
    default: std::puts("Unknown OpenGL Error"); break;
  }
  return true;
}
