// Renderer shutdown: draw lists and their buffers go while the context still exists, then
// the texture cache, then the context itself and this singleton.
#include <GLES/gl.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CTextureManager.h>
#include "Plovix/Tessel/TesselOpenGLConfig.h"
#include "context/GLNames.h"

void CGraphics2D::cleanup() {
  Instance()->mDebug.DebugOut(Plovix::Tessel::kDbgLvlImportant, "CGraphics2D::cleanup()\n");
  CDrawManager::Instance()->deleteAll();
  CDrawManager::Destroy();
  CTextureManager::Instance()->deleteAll();
  CTextureManager::Destroy();
  while (glGetError() != GL_NO_ERROR) {}
  mpCompressedFormats.reset();
  mNumCompressedFormats = 0;
  mpConfig.reset();
  // Names still held by the title (kept textures, lists) now belong to no context.
  gl_names::EndGeneration();
  if (mInstance == this) mInstance = nullptr;
  delete this;
}
