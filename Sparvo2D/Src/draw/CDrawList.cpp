// The draw-list base: buffer names tied to the context they were made in.
#include <Sparvo2D/CDrawList.h>

#include <GLES/gl.h>

#include "context/GLNames.h"

CDrawList::CDrawList()
    : mHasAlpha(false),
      mVertexBuffer(0),
      mBufferedVertexCount(0),
      mVertexCount(0),
      mTextureId(0),
      mVerticesDirty(false),
      mBufferGeneration(gl_names::Generation()) {}

CDrawList::~CDrawList() { deleteBuffer(mVertexBuffer); }

void CDrawList::genBuffer(uint32_t& name) {
  GLuint made = 0;  // stays 0 without a context
  glGenBuffers(1, &made);
  name = made;
  mBufferGeneration = gl_names::Generation();
}

void CDrawList::deleteBuffer(uint32_t& name) {
  if (name != 0 && mBufferGeneration == gl_names::Generation()) {
    const GLuint doomed = name;
    glDeleteBuffers(1, &doomed);
  }
  name = 0;
}
