// The three EGL calls of the framework, counted, with a settable current display and context.
#include <EGL/egl.h>

#include <atomic>

#include "pxegl/EglCountControl.h"

namespace {
std::atomic<bool> gDisplay{false};
std::atomic<bool> gContext{false};
std::atomic<int> gDisplayQueries{0};
std::atomic<int> gContextQueries{0};
std::atomic<int> gTerminates{0};
// Any non-null token stands for the display and the context.
int gToken;
}  // namespace

extern "C" {
PXEGL_API EGLDisplay EGLAPIENTRY eglGetCurrentDisplay(void) {
  ++gDisplayQueries;
  return gDisplay ? static_cast<EGLDisplay>(&gToken) : EGL_NO_DISPLAY;
}
PXEGL_API EGLContext EGLAPIENTRY eglGetCurrentContext(void) {
  ++gContextQueries;
  return gContext ? static_cast<EGLContext>(&gToken) : EGL_NO_CONTEXT;
}
PXEGL_API EGLBoolean EGLAPIENTRY eglTerminate(EGLDisplay dpy) {
  ++gTerminates;
  if (dpy == EGL_NO_DISPLAY) return EGL_FALSE;
  gDisplay = false;
  gContext = false;
  return EGL_TRUE;
}
}

namespace pxegl {
void SetCurrent(bool display, bool context) {
  gDisplay = display;
  gContext = context;
}
int CurrentDisplayQueries() { return gDisplayQueries; }
int CurrentContextQueries() { return gContextQueries; }
int TerminateCalls() { return gTerminates; }
void Reset() {
  gDisplay = gContext = false;
  gDisplayQueries = gContextQueries = gTerminates = 0;
}
}  // namespace pxegl
