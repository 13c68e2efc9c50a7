// The GL context: creation through the SDK's configuration object, the fixed GL state every
// drawing path relies on, frame clear and present, and the compressed-format query.
#include <Sparvo2D/CGraphics2D.h>

#include <GLES/gl.h>

#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/TesselOpenGLConfig.h"

CGraphics2D* CGraphics2D::mInstance = nullptr;

namespace {
constexpr int kUnknownFormat = 0xFFFF;  // what an image description gives for a format it does not know
}

CGraphics2D::CGraphics2D() : mDebug(0x282), mNumCompressedFormats(0) {}

CGraphics2D::~CGraphics2D() = default;

CGraphics2D* CGraphics2D::Instance() {
  if (!mInstance) mInstance = new CGraphics2D();
  return mInstance;
}

bool CGraphics2D::init(tVect2 size, tColor clearColor, unsigned long first, unsigned long second) {
  if (mpConfig) return true;
  mDebug.DebugOut(Plovix::Tessel::kDbgLvlImportant, "CGraphics2D::init()\n");
  while (glGetError() != GL_NO_ERROR) {}
  mpConfig.reset(new Plovix::Tessel::TesselOpenGLConfig(first, second));

  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_TEXTURE_2D);
  // Fully transparent fragments are discarded in every pass and write no depth.
  glEnable(GL_ALPHA_TEST);
  glAlphaFuncx(GL_GREATER, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColorx(clearColor.r << 8, clearColor.g << 8, clearColor.b << 8, clearColor.a << 8);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthox(0, size.x.raw(), 0, size.y.raw(), tFixed::FromInt(-10).raw(), tFixed::FromInt(1).raw());
  glMatrixMode(GL_MODELVIEW);

  // Without a context GL writes nothing: start from an empty list.
  GLint count = 0;
  glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
  mNumCompressedFormats = count > 0 ? count : 0;
  mpCompressedFormats.reset(new int[mNumCompressedFormats > 0 ? mNumCompressedFormats : 1]());
  if (mNumCompressedFormats > 0) glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, mpCompressedFormats.get());

  BaseUtils::Instance()->Assert(!gl_checkError(), "Sparvo2D/Src/CGraphics2D", 162,
                                "CGraphics2D::init Initialization Error");
  return true;
}

void CGraphics2D::clearBuffer() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The draw lists hold vertices already in scene coordinates.
  glLoadIdentity();
}

bool CGraphics2D::swapBuffer() {
  if (!mpConfig) return false;  // never initialised: nothing to present
  // Swapping an off-screen (pbuffer) surface does nothing at all, so nothing would end the
  // frame: a software rasteriser then keeps every frame's commands queued, and its memory grows
  // with each one. Presenting such a surface is finishing its frame. Only a pbuffer answers the
  // largest-pbuffer query.
  EGLint largest = -1;
  if (eglQuerySurface(mpConfig->eglDisplay, mpConfig->eglSurface, EGL_LARGEST_PBUFFER, &largest) && largest != -1)
    glFinish();
  return eglSwapBuffers(mpConfig->eglDisplay, mpConfig->eglSurface) != EGL_FALSE;
}

bool CGraphics2D::IsSupportedCompressedTexFormat(int format) {
  if (!mpCompressedFormats || format == kUnknownFormat) return false;
  for (int i = 0; i < mNumCompressedFormats; ++i)
    if (mpCompressedFormats[i] == format) return true;
  return false;
}
