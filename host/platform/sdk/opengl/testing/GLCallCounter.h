// Test support: counts the GL calls that matter for batching, per frame, by defining the
// GL entry points in the test program and forwarding to the real ones. It sees every call
// made through the symbol table (the library's own calls); it does not see calls of a library
// that takes GL entry points through the proc-address path.
#pragma once
#include <GLES/gl.h>

#include <vector>

namespace gltest {

struct GLCalls {
  int drawArrays = 0;
  int drawElements = 0;
  int bufferData = 0;
  int bufferSubData = 0;
  int texImage = 0;
  int texSubImage = 0;
  int compressedTexImage = 0;

  int draws() const { return drawArrays + drawElements; }
  int bufferUploads() const { return bufferData + bufferSubData; }
  int textureUploads() const { return texImage + texSubImage + compressedTexImage; }
};

// Calls since the last frame ended (eglSwapBuffers) or since ResetCalls.
GLCalls Calls();
void ResetCalls();
// One entry per eglSwapBuffers, with the calls of that frame.
std::vector<GLCalls> Frames();
void ClearFrames();

// Errors handed out by glGetError before the real ones (Mesa keeps a single error flag).
void QueueGLError(GLenum error);
// Leaves these formats out of GL_COMPRESSED_TEXTURE_FORMATS (and its count), as a GL
// implementation without them would answer; an empty list shows all again.
void HideCompressedFormats(const std::vector<GLint>& formats);

}  // namespace gltest
