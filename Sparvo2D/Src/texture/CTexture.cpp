// Textures: the RAM block and its upload to GL in one of three ways.
#include <Sparvo2D/CTexture.h>

#include <GLES/gl.h>

#include <memory>
#include <new>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "context/GLNames.h"
#include "texture/MemoryRefusals.h"
#include "texture/TextureAssert.h"

using Plovix::Tessel::CDebugMPI;
using Plovix::Tessel::kDbgLvlNoteable;

namespace texture_memory {
namespace {
// Counts allocation refusals on each thread; a caller compares the count before and after a load
// to tell lack of memory apart from a bad picture.
thread_local unsigned long tRefusals = 0;
}
unsigned long Refusals() { return tRefusals; }
void Refused() { ++tRefusals; }
}  // namespace texture_memory

// An empty texture, with no RAM block and no GL name.
CTexture::CTexture()
    : mInfo{0, 0, 0, 0},
      mInRAM(false),
      mpRAMData(nullptr),
      mpPalette(nullptr),
      mpImage(nullptr),
      mTextureId(0),
      mGLGeneration(0) {}

CTexture::CTexture(tImageInfo& info, bool clear) : CTexture() { InitRAMTexture(info, clear); }

CTexture::~CTexture() {
  DeleteRAMTexture();
  DeleteGLTexture();
}

void CTexture::InitRAMTexture(tImageInfo info, bool clear) {
  // Any earlier block is freed first, so re-initialising does not leak.
  DeleteRAMTexture();
  mInfo = info;
  const int total = info.GetTotalSize();
  const int palette = info.GetPaletteSize();
  // A non-positive total or a negative palette size is reported, and the texture stays out of RAM.
  if (total <= 0 || palette < 0) {
    TEXTURE_ASSERT(false, "CTexture::InitRAMTexture - no image of %d x %d\n", info.width, info.height);
    return;
  }
  // Allocation without throwing; a refusal is counted and reported, leaving mInRAM false.
  mpRAMData = new (std::nothrow) unsigned char[total];
  if (!mpRAMData) {
    texture_memory::Refused();
    TEXTURE_ASSERT(false, "CTexture::InitRAMTexture - out of memory for %d bytes\n", total);
    return;
  }
  if (clear) std::fill_n(mpRAMData, total, 0);
  mpPalette = info.palType == PAL_NONE ? nullptr : mpRAMData;
  // The palette occupies the first GetPaletteSize() bytes of the block and the image follows it.
  mpImage = mpRAMData + palette;
  mInRAM = true;
}

void CTexture::DeleteRAMTexture() {
  // Only a block this object allocated is freed, so repeated calls are harmless.
  if (!mInRAM) return;
  delete[] mpRAMData;
  mpRAMData = nullptr;
  mpPalette = nullptr;
  mpImage = nullptr;
  mInRAM = false;
}

void CTexture::DeleteGLTexture() {
  if (mTextureId == 0) return;
  // A name from a context that has ended may belong to a live texture of the new one.
  if (mGLGeneration == gl_names::Generation()) {
    const GLuint name = mTextureId;
    glDeleteTextures(1, &name);
    CDrawManager::TextureDeleted(name);
  }
  mTextureId = 0;
}

void CTexture::InitGLTexture() {
  // The assert only reports; a GL name is still generated and configured when there is no image.
  TEXTURE_ASSERT(mInRAM, "CTexture::InitGLTexture - image not in RAM\n");
  DeleteGLTexture();
  GLuint name = 0;  // stays 0 when there is no context to name it
  glGenTextures(1, &name);
  mTextureId = name;
  mGLGeneration = gl_names::Generation();
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Without an image the name is kept and nothing is uploaded (no palette to expand).
  if (!mInRAM) return;
  // Rows are packed without padding; GL's default would skip to 4-byte boundaries.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  CDebugMPI debug(0);
  const int format = mInfo.GetGLInternalFormat();
  // Three upload paths: an unpalettised image goes up directly, a palettised format the GPU
  // supports goes up compressed, and any other palettised format is expanded first.
  if (mInfo.palType == PAL_NONE) {
    // Errors left over from earlier calls are read here so they are not blamed on this upload.
    const GLenum before = glGetError();
    if (before != GL_NO_ERROR)
      debug.DebugOut(kDbgLvlNoteable, "CTexture::InitGLTexture 1 OpenGL Error 0x%x, before calling glTexImage2D\n",
                     before);
    glTexImage2D(GL_TEXTURE_2D, 0, format, mInfo.width, mInfo.height, 0, format, mInfo.GetGLType(), mpRAMData);
    const GLenum after = glGetError();
    if (after != GL_NO_ERROR)
      debug.DebugOut(kDbgLvlNoteable, "CTexture::InitGLTexture 1 OpenGL Error 0x%x, may have run out of memory\n",
                     after);
  } else if (CGraphics2D::Instance()->IsSupportedCompressedTexFormat(format)) {
    debug.DebugOut(kDbgLvlNoteable, "Calling glCompressedTexImage2D with internalFormat %x\n", format);
    // The whole block, palette and image together, goes up as compressed data of GetTotalSize()
    // bytes.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, mInfo.width, mInfo.height, 0, mInfo.GetTotalSize(), mpRAMData);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
      debug.DebugOut(kDbgLvlNoteable, "CTexture::InitGLTexture 2 OpenGL Error 0x%x, may have run out of memory\n",
                     error);
  } else {
    debug.DebugOut(kDbgLvlNoteable, "Warning: Unsupported compressed tex image format %x, depalettizing\n", format);
    tImageInfo direct;
    // The converter fills `direct` with the expanded image's description, and the array is
    // released with delete[]; a null result keeps the name with nothing uploaded.
    std::unique_ptr<unsigned char[]> pixels(ConvertImageToNoPalette(&direct));
    if (!pixels) return;
    const int directFormat = direct.GetGLInternalFormat();
    const int directType = direct.GetGLType();
    debug.DebugOut(kDbgLvlNoteable, ">> Calling glTexImage2D with internalFormat %x, type %x\n", directFormat,
                   directType);
    // The dimensions come from mInfo, while the format and type come from the expanded
    // description.
    glTexImage2D(GL_TEXTURE_2D, 0, directFormat, mInfo.width, mInfo.height, 0, directFormat, directType, pixels.get());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
      debug.DebugOut(kDbgLvlNoteable, "CTexture::InitGLTexture 3 OpenGL Error 0x%x, may have run out of memory\n",
                     error);
  }
}
