// The GL configuration object on the host: Mesa's EGL on the surfaceless platform with a
// pbuffer surface, rendered by llvmpipe. Without the platform named, EGL looks for X11.
#include "Plovix/Tessel/TesselOpenGLConfig.h"

#include <EGL/eglext.h>

#include <atomic>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/Host/OpenGLControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// Atomic so that SetDefaultSurfaceSize may run on another thread than the one constructing
// configuration objects.
std::atomic<unsigned> gDefaultWidth{320};
std::atomic<unsigned> gDefaultHeight{240};
// Raised only after a fully successful construction and lowered only by a destructor that finds a
// context, so it counts live contexts.
std::atomic<int> gLiveContexts{0};
constexpr unsigned long kMaxSide = 4096;

EGLDisplay OpenDisplay() {
  // EGL_DEFAULT_DISPLAY on the surfaceless platform. The version out-parameters of eglInitialize
  // are not wanted.
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  if (!eglInitialize(display, nullptr, nullptr)) return EGL_NO_DISPLAY;
  return display;
}

EGLint Side(unsigned long requested, unsigned fallback) {
  // For example, 800 stays 800, while 0 or 5000 falls back to the current default.
  return static_cast<EGLint>(requested == 0 || requested > kMaxSide ? fallback : requested);
}
}  // namespace

TesselOpenGLConfig::TesselOpenGLConfig(unsigned long width, unsigned long height)
    : eglDisplay(EGL_NO_DISPLAY), eglConfig(nullptr), eglSurface(EGL_NO_SURFACE), eglContext(EGL_NO_CONTEXT) {
  CDebugMPI debug(0);
  const char* failed = nullptr;
  EGLDisplay display = OpenDisplay();
  EGLConfig config = nullptr;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  // EGL treats the sizes as minimums. The chosen configuration must support pbuffers and ES 1.x,
  // and have 8-bit RGBA and at least 16 bits of depth.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     16,
                                     EGL_NONE};
  const EGLint surfaceAttributes[] = {EGL_WIDTH, Side(width, gDefaultWidth), EGL_HEIGHT, Side(height, gDefaultHeight),
                                      EGL_NONE};
  // Client version 1 selects OpenGL ES 1.x.
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  EGLint found = 0;
  // Each step runs only if every earlier one succeeded, and `failed` names the first that did not.
  // The assignments inside the conditions keep the surface and context for cleanup.
  if (display == EGL_NO_DISPLAY) {
    failed = "no surfaceless display";
  } else if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    failed = "eglBindAPI";
  } else if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found < 1) {
    failed = "no RGBA8 pbuffer configuration";
  } else if ((surface = eglCreatePbufferSurface(display, config, surfaceAttributes)) == EGL_NO_SURFACE) {
    failed = "eglCreatePbufferSurface";
  } else if ((context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes)) == EGL_NO_CONTEXT) {
    failed = "eglCreateContext";
  } else if (!eglMakeCurrent(display, surface, surface, context)) {
    failed = "eglMakeCurrent";
  }
  if (failed) {
    debug.DebugOut(kDbgLvlCritical, "TesselOpenGLConfig: %s failed (EGL error 0x%x)\n", failed, eglGetError());
    // Only what was made is destroyed. The members stay EGL_NO_* and the live count is unchanged.
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    return;
  }
  // Set only after full success, so the destructor can tell success from failure by eglContext
  // alone.
  eglDisplay = display;
  eglConfig = config;
  eglSurface = surface;
  eglContext = context;
  ++gLiveContexts;
}

TesselOpenGLConfig::~TesselOpenGLConfig() {
  // Nothing was made or counted by a failed construction.
  if (eglContext == EGL_NO_CONTEXT) return;
  // The display stays initialised: another user of EGL in the process may hold it.
  eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // The context is released from this thread before it and its surface are destroyed.
  eglDestroyContext(eglDisplay, eglContext);
  eglDestroySurface(eglDisplay, eglSurface);
  --gLiveContexts;
}

namespace Host {
void SetDefaultSurfaceSize(unsigned width, unsigned height) {
  // The same range rule as Side, with 320 × 240 used for values out of range.
  gDefaultWidth = width == 0 || width > kMaxSide ? 320 : width;
  gDefaultHeight = height == 0 || height > kMaxSide ? 240 : height;
}
int LiveOpenGLContexts() { return gLiveContexts; }
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
