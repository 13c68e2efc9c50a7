// The interposed GL and EGL entry points behind the call counter.
#include "GLCallCounter.h"

#include <EGL/egl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <string>

#include <algorithm>
#include <deque>
#include <mutex>

namespace gltest {
namespace {
// gLock guards the five globals below, because the interposed entry points run on whatever thread
// issues GL calls while the test reads and resets the counts from its own thread.
std::mutex gLock;
// Counts for the frame in progress: eglSwapBuffers moves them into gFrames and starts over, while
// ResetCalls zeroes them without recording an entry.
GLCalls gCurrent;
std::vector<GLCalls> gFrames;
// Errors are handed out first in, first out, each one once, ahead of anything the driver reports.
std::deque<GLenum> gQueuedErrors;
// An empty list means glGetIntegerv passes every query straight through.
std::vector<GLint> gHidden;

template <typename Fn>
Fn Next(const char* name) {
  // RTLD_NEXT searches only the objects after this one in lookup order, so it finds the driver's
  // definition rather than the wrapper in this file; each caller keeps the result in a
  // function-local static, so the lookup runs once per entry point.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// A pointer to member lets one helper bump any counter, e.g. Count(&GLCalls::drawArrays) adds one
// to gCurrent.drawArrays under the lock.
void Count(int GLCalls::*field) {
  std::lock_guard<std::mutex> hold(gLock);
  ++(gCurrent.*field);
}

// Queries the real glGetIntegerv, not the wrapper below, so the list is unfiltered; a zero or
// negative count gives an empty vector and skips the second query.
std::vector<GLint> RealCompressedFormats() {
  static auto real = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
  GLint count = 0;
  real(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
  std::vector<GLint> formats(count > 0 ? count : 0);
  if (!formats.empty()) real(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
  return formats;
}
}  // namespace

// Returns a copy taken under the lock, so the caller sees all counters from the same moment.
GLCalls Calls() {
  std::lock_guard<std::mutex> hold(gLock);
  return gCurrent;
}
void ResetCalls() {
  std::lock_guard<std::mutex> hold(gLock);
  gCurrent = GLCalls();
}
std::vector<GLCalls> Frames() {
  std::lock_guard<std::mutex> hold(gLock);
  return gFrames;
}
void ClearFrames() {
  std::lock_guard<std::mutex> hold(gLock);
  gFrames.clear();
}
void QueueGLError(GLenum error) {
  std::lock_guard<std::mutex> hold(gLock);
  gQueuedErrors.push_back(error);
}
void HideCompressedFormats(const std::vector<GLint>& formats) {
  std::lock_guard<std::mutex> hold(gLock);
  gHidden = formats;
}

}  // namespace gltest

using gltest::GLCalls;

#define GLTEST_EXPORT __attribute__((visibility("default")))

extern "C" {

// Each wrapper below has the same shape: resolve the real entry point once, count under the lock,
// then forward the arguments unchanged, so the count is taken even when the real call fails.
GLTEST_EXPORT void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static auto real = gltest::Next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  gltest::Count(&GLCalls::drawArrays);
  real(mode, first, count);
}

GLTEST_EXPORT void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static auto real = gltest::Next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  gltest::Count(&GLCalls::drawElements);
  real(mode, count, type, indices);
}

GLTEST_EXPORT void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  static auto real = gltest::Next<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
  gltest::Count(&GLCalls::bufferData);
  real(target, size, data, usage);
}

GLTEST_EXPORT void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  static auto real = gltest::Next<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
  gltest::Count(&GLCalls::bufferSubData);
  real(target, offset, size, data);
}

GLTEST_EXPORT void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                            GLsizei height, GLint border, GLenum format, GLenum type,
                                            const void* pixels) {
  static auto real = gltest::Next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
      "glTexImage2D");
  gltest::Count(&GLCalls::texImage);
  real(target, level, internalformat, width, height, border, format, type, pixels);
}

GLTEST_EXPORT void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                               GLsizei height, GLenum format, GLenum type, const void* pixels) {
  static auto real = gltest::Next<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
      "glTexSubImage2D");
  gltest::Count(&GLCalls::texSubImage);
  real(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

GLTEST_EXPORT void GL_APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                                      GLsizei height, GLint border, GLsizei imageSize,
                                                      const void* data) {
  static auto real = gltest::Next<void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)>(
      "glCompressedTexImage2D");
  gltest::Count(&GLCalls::compressedTexImage);
  real(target, level, internalformat, width, height, border, imageSize, data);
}

// With two errors queued, the first two calls return them in order and the third reaches the
// driver; the lock is released before the real call.
GLTEST_EXPORT GLenum GL_APIENTRY glGetError(void) {
  static auto real = gltest::Next<GLenum (*)()>("glGetError");
  {
    std::lock_guard<std::mutex> hold(gltest::gLock);
    if (!gltest::gQueuedErrors.empty()) {
      GLenum error = gltest::gQueuedErrors.front();
      gltest::gQueuedErrors.pop_front();
      return error;
    }
  }
  return real();
}

GLTEST_EXPORT void GL_APIENTRY glGetIntegerv(GLenum pname, GLint* data) {
  static auto real = gltest::Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
  // The hidden list is copied under the lock so that the real queries below run without holding
  // it.
  std::vector<GLint> hidden;
  {
    std::lock_guard<std::mutex> hold(gltest::gLock);
    hidden = gltest::gHidden;
  }
  // Any other pname, or an empty hidden list, goes to the driver untouched.
  if (hidden.empty() || (pname != GL_NUM_COMPRESSED_TEXTURE_FORMATS && pname != GL_COMPRESSED_TEXTURE_FORMATS)) {
    real(pname, data);
    return;
  }
  std::vector<GLint> shown;
  // Example: the driver lists {A, B, C} and B is hidden, so the count query answers 2 and the list
  // query writes {A, C}; a hidden format the driver lacks changes nothing.
  for (GLint format : gltest::RealCompressedFormats())
    if (std::find(hidden.begin(), hidden.end(), format) == hidden.end()) shown.push_back(format);
  if (pname == GL_NUM_COMPRESSED_TEXTURE_FORMATS)
    *data = static_cast<GLint>(shown.size());
  else
    std::copy(shown.begin(), shown.end(), data);
}

GLTEST_EXPORT EGLBoolean EGLAPIENTRY eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
  static auto real = gltest::Next<EGLBoolean (*)(EGLDisplay, EGLSurface)>("eglSwapBuffers");
  {
    std::lock_guard<std::mutex> hold(gltest::gLock);
    // The frame is recorded before forwarding, so a swap that the driver rejects still adds an
    // entry.
    gltest::gFrames.push_back(gltest::gCurrent);
    gltest::gCurrent = GLCalls();
  }
  return real(display, surface);
}

}  // extern "C"

namespace gltest {
namespace {
// Keeps Mesa's driver mapped through eglTerminate: its last small blocks stay reachable
// from the driver's own data instead of turning into leaks of an unknown module.
int KeepLoaded(struct dl_phdr_info* info, size_t, void*) {
  // dlpi_name may be null; it is treated as empty, which matches neither pattern.
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.find("_dri.so") != std::string::npos || name.find("EGL_mesa") != std::string::npos)
    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  // Returning 0 keeps dl_iterate_phdr walking through every loaded object.
  return 0;
}

// Ends any GL context still current when the tests are done, so that the renderer's threads
// are gone before the leak checker stops the process's threads at exit.
class ReleaseContextAtEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    EGLDisplay display = eglGetCurrentDisplay();
    // Without a current display no context was left current, so there is nothing to end.
    if (display == EGL_NO_DISPLAY) return;
    // This has to come before eglTerminate, while the driver objects are still mapped.
    dl_iterate_phdr(KeepLoaded, nullptr);
    // Unbinding the context from this thread first lets eglTerminate destroy it.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(display);
  }
};
::testing::Environment* const gReleaseContext = ::testing::AddGlobalTestEnvironment(new ReleaseContextAtEnd);
}  // namespace
}  // namespace gltest
