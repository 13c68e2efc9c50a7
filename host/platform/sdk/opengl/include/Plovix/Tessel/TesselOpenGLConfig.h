// SDK GL service: the configuration object whose construction makes an OpenGL ES 1.x
// context current on the calling thread and whose destruction ends it.
#pragma once
#include <EGL/egl.h>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {

class TESSEL_API TesselOpenGLConfig {
 public:
  // The two values are the drawing surface's width and height in pixels; 0 (or a value past
  // the host's limit) takes the host default. On failure every handle stays EGL_NO_*, a
  // level-1 debug line says why, and GL calls on this thread do nothing.
  TesselOpenGLConfig(unsigned long width, unsigned long height);
  ~TesselOpenGLConfig();
  TesselOpenGLConfig(const TesselOpenGLConfig&) = delete;
  TesselOpenGLConfig& operator=(const TesselOpenGLConfig&) = delete;

  // Callers read the display (first) and the surface (third) directly.
  EGLDisplay eglDisplay;
  EGLConfig eglConfig;
  EGLSurface eglSurface;
  EGLContext eglContext;
};

}  // namespace Tessel
}  // namespace Plovix
