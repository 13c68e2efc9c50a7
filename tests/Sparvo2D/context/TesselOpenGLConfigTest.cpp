// The SDK stand-in's GL configuration object: a current context and pbuffer after
// construction, the record layout callers read, and the context ended on deletion.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstddef>
#include <memory>

#include "FrameReadBack.h"
#include "Plovix/Tessel/Host/OpenGLControl.h"
#include "Plovix/Tessel/TesselOpenGLConfig.h"

using Plovix::Tessel::TesselOpenGLConfig;
namespace Host = Plovix::Tessel::Host;

// Callers read the record by position: the display at offset 0 and the surface two pointer widths
// in.
TEST(TesselOpenGLConfig, DisplayIsFirstAndSurfaceThirdInTheRecord) {
  EXPECT_EQ(0u, offsetof(TesselOpenGLConfig, eglDisplay));
  EXPECT_EQ(2 * sizeof(void*), offsetof(TesselOpenGLConfig, eglSurface));
}

TEST(TesselOpenGLConfig, ConstructionMakesAContextCurrentAndDeletionEndsIt) {
  // Three rounds show that each construction after a deletion gives a fresh working context, with
  // only one live at a time.
  for (int round = 0; round < 3; ++round) {
    auto config = std::make_unique<TesselOpenGLConfig>(40, 30);
    ASSERT_NE(EGL_NO_CONTEXT, config->eglContext) << round;
    EXPECT_EQ(config->eglContext, eglGetCurrentContext());
    EXPECT_EQ(config->eglSurface, eglGetCurrentSurface(EGL_DRAW));
    EXPECT_EQ(config->eglDisplay, eglGetCurrentDisplay());
    EXPECT_EQ(1, Host::LiveOpenGLContexts());
    EXPECT_NE(nullptr, glGetString(GL_VERSION));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const gltest::Image frame = gltest::ReadFrame();
    EXPECT_EQ(40, frame.width);
    EXPECT_EQ(30, frame.height);
    // The far corner (39, 29) reads blue, so the surface really is 40 x 30.
    EXPECT_EQ((gltest::Rgba{0, 0, 255, 255}), frame.At(39, 29));
    EXPECT_TRUE(eglSwapBuffers(config->eglDisplay, config->eglSurface));
    config.reset();
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    EXPECT_EQ(0, Host::LiveOpenGLContexts());
    // After deletion nothing is current, and glGetString returns null.
    EXPECT_EQ(nullptr, glGetString(GL_VERSION));  // no context: GL does nothing
  }
}

TEST(TesselOpenGLConfig, ZeroTakesTheHostDefaultSize) {
  // Zero for both sizes makes the config take the host default set here, 24 x 16.
  Host::SetDefaultSurfaceSize(24, 16);
  TesselOpenGLConfig config(0, 0);
  const gltest::Image frame = gltest::ReadFrame();
  EXPECT_EQ(24, frame.width);
  EXPECT_EQ(16, frame.height);
}

TEST(TesselOpenGLConfig, IsAnOpenGLES1Context) {
  TesselOpenGLConfig config(8, 8);
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Must be a prefix match: an ES 1.x common-profile version string starts with "OpenGL ES-CM 1.".
  EXPECT_EQ(0u, version.find("OpenGL ES-CM 1.")) << version;
  GLint depth = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  // The surface must come with a depth buffer of at least 16 bits.
  EXPECT_GE(depth, 16);
}
