// Host only: the EGL counting shim that a test program links in place of the EGL library.
// It has the three EGL calls the framework makes and counts them.
#pragma once
#define PXEGL_API __attribute__((visibility("default")))

namespace pxegl {

// Whether a display and a context are current (both false at start).
PXEGL_API void SetCurrent(bool display, bool context);
PXEGL_API int CurrentDisplayQueries();
PXEGL_API int CurrentContextQueries();
// eglTerminate calls; a terminate also makes display and context not current.
PXEGL_API int TerminateCalls();
PXEGL_API void Reset();

}  // namespace pxegl
