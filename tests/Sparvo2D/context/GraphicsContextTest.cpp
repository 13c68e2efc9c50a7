// CGraphics2D on Mesa: the fixed GL state read back with glGet, cleared and drawn frames
// read back as pixels, the compressed-format query, error printing and presenting.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string>
#include <vector>

#include <Sparvo2D/CGraphics2D.h>
#include "FrameReadBack.h"
#include "GLCallCounter.h"
#include "HeapInUse.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/OpenGLControl.h"

namespace {

namespace Host = Plovix::Tessel::Host;
using gltest::Rgba;

// The surface size in pixels. Init passes it both as a fixed-point size and as the pixel size, and
// the projection checked below spans 0..kWidth by 0..kHeight, so DrawQuad's coordinates land on
// whole frame pixels.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Default clear colour. Its 255 components become 0xFF00 in 16.16 and read back as 254 after a
// clear, as the tests below check.
const tColor kContextRed = {255, 0, 0, 255};

// Returns init's result. A repeat call on a live context still returns true but keeps the first
// clear colour, as SecondInitChangesNothing shows.
bool Init(tColor clear = kContextRed) {
  return CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(kWidth), tFixed::FromInt(kHeight)}, clear, kWidth,
                                       kHeight);
}

GLint Integer(GLenum name) {
  // Starts at -1 so that a query GL rejects, which leaves v unwritten, shows as -1 rather than a
  // plausible 0.
  GLint v = -1;
  glGetIntegerv(name, &v);
  return v;
}

// A flat-coloured quad over the whole surface at depth z, drawn as the lists do (GL_FIXED).
void DrawQuad(double z, tColor colour) {
  // raw() gives the 16.16 value that GL_FIXED vertices expect, so the numbers go to GL
  // unconverted.
  const GLfixed d = tFixed::FromReal(z).raw();
  const GLfixed w = tFixed::FromInt(kWidth).raw(), h = tFixed::FromInt(kHeight).raw();
  // Corners in triangle-strip order: top-left, top-right, bottom-left, bottom-right, with y up as
  // in the ortho projection. The strip's two triangles cover the whole surface.
  const GLfixed vertices[] = {0, h, d, w, h, d, 0, 0, d, w, 0, d};
  // Texturing and the texture-coordinate array are turned off so the quad takes the flat
  // glColor4ub colour. They are turned back on afterwards because init leaves both enabled and
  // later drawing relies on that.
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4ub(colour.r, colour.g, colour.b, colour.a);
  glVertexPointer(3, GL_FIXED, 0, vertices);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_TEXTURE_2D);
}

// Keeps only newline-terminated lines: "a\nb" gives {"a"}, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace

TEST(GraphicsContext, InitSetsTheFixedState) {
  ASSERT_TRUE(Init());
  EXPECT_EQ(1, Host::LiveOpenGLContexts());
  EXPECT_EQ(GL_SMOOTH, Integer(GL_SHADE_MODEL));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(GL_LEQUAL, Integer(GL_DEPTH_FUNC));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(GL_GREATER, Integer(GL_ALPHA_TEST_FUNC));
  // GREATER against 0 discards only fully transparent fragments.
  EXPECT_EQ(0, Integer(GL_ALPHA_TEST_REF));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // Standard over-blending: result = src * a + dst * (1 - a).
  EXPECT_EQ(GL_SRC_ALPHA, Integer(GL_BLEND_SRC));
  EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, Integer(GL_BLEND_DST));
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(GL_MODELVIEW, Integer(GL_MATRIX_MODE));

  // 255 becomes 0xFF00 in 16.16, just under 1.0.
  GLfixed clear[4] = {};
  glGetFixedv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(0xFF00, clear[0]);
  EXPECT_EQ(0, clear[1]);
  EXPECT_EQ(0, clear[2]);
  EXPECT_EQ(0xFF00, clear[3]);

  // glOrthox(0, w, 0, h, -10, 1).
  GLfloat p[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  // For ortho(l, r, b, t, n, f): p[0] = 2/(r-l), p[5] = 2/(t-b), p[10] = -2/(f-n) = -2/11, p[12] =
  // p[13] = -1, and p[14] = -(f+n)/(f-n) = -(1-10)/11 = 9/11.
  EXPECT_FLOAT_EQ(2.0f / kWidth, p[0]);
  EXPECT_FLOAT_EQ(2.0f / kHeight, p[5]);
  EXPECT_FLOAT_EQ(-2.0f / 11.0f, p[10]);
  EXPECT_FLOAT_EQ(-1.0f, p[12]);
  EXPECT_FLOAT_EQ(-1.0f, p[13]);
  EXPECT_FLOAT_EQ(9.0f / 11.0f, p[14]);
  // Init must leave no GL error pending and raise no assert.
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

TEST(GraphicsContext, ClearedFrameReadsBackAsTheClearColour) {
  ASSERT_TRUE(Init());
  CGraphics2D::Instance()->clearBuffer();
  const gltest::Image frame = gltest::SaveFrame("GraphicsContext_cleared");
  ASSERT_EQ(kWidth, frame.width);
  ASSERT_EQ(kHeight, frame.height);
  // Mesa turns 0xFF00 (0.996) into 254.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ((Rgba{254, 0, 0, 254}), frame.At(x, y)) << x << "," << y;
}

TEST(GraphicsContext, ClearBufferResetsTheModelViewMatrix) {
  ASSERT_TRUE(Init());
  // A translation by 5.0 in 16.16, so the identity check below fails unless clearBuffer reloads
  // the identity.
  glTranslatex(0x50000, 0, 0);
  CGraphics2D::Instance()->clearBuffer();
  GLfixed m[16] = {};
  glGetFixedv(GL_MODELVIEW_MATRIX, m);
  // In a column-major 4 x 4, the diagonal is at indices 0, 5, 10 and 15, which are exactly those
  // with i % 5 == 0. 0x10000 is 1.0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 0x10000 : 0, m[i]) << i;
}

TEST(GraphicsContext, SecondInitChangesNothing) {
  ASSERT_TRUE(Init());
  // A green second init must create no second context and leave the red clear colour in place.
  EXPECT_TRUE(Init(tColor{0, 255, 0, 255}));
  EXPECT_EQ(1, Host::LiveOpenGLContexts());
  GLfixed clear[4] = {};
  glGetFixedv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(0xFF00, clear[0]);
  EXPECT_EQ(0, clear[1]);
}

TEST(GraphicsContext, DepthRangeAndEqualDepthOrder) {
  ASSERT_TRUE(Init(tColor{0, 0, 0, 255}));
  CGraphics2D* graphics = CGraphics2D::Instance();
  // Mesa clips exactly 10.0 and -1.0 (the range is stored in floats): 9.99 and -0.99 are the
  // innermost depths that must show.
  struct Row {
    double z;
    bool drawn;
  };
  // With near -10, far 1 and the identity modelview, z is visible from -1 to 10. Depths just
  // inside show, while 10.5 and -1.5 are clipped and leave the clear colour.
  const Row rows[] = {{9.99, true}, {-0.99, true}, {0, true}, {10.5, false}, {-1.5, false}};
  for (const Row& row : rows) {
    graphics->clearBuffer();
    DrawQuad(row.z, tColor{0, 255, 0, 255});
    const Rgba centre = gltest::ReadFrame().At(kWidth / 2, kHeight / 2);
    // Undrawn pixels keep the cleared alpha, which reads back as 254 like the colour.
    EXPECT_EQ(row.drawn ? (Rgba{0, 255, 0, 255}) : (Rgba{0, 0, 0, 254}), centre) << "depth " << row.z;
  }
  // Nearer wins whatever the order; at equal depth the later drawing wins (GL_LEQUAL).
  graphics->clearBuffer();
  // Larger z is nearer here (z 10 maps to NDC -1, z -1 to +1), so red at 2 fails GL_LEQUAL against
  // blue at 5.
  DrawQuad(5.0, tColor{0, 0, 255, 255});
  DrawQuad(2.0, tColor{255, 0, 0, 255});
  EXPECT_EQ((Rgba{0, 0, 255, 255}), gltest::ReadFrame().At(1, 1));
  // Green at blue's own depth passes GL_LEQUAL and replaces it.
  DrawQuad(5.0, tColor{0, 255, 0, 255});
  EXPECT_EQ((Rgba{0, 255, 0, 255}), gltest::SaveFrame("GraphicsContext_equal_depth").At(1, 1));
}

TEST(GraphicsContext, CompressedFormatQueryFollowsTheGLList) {
  CGraphics2D* graphics = CGraphics2D::Instance();
  EXPECT_FALSE(graphics->IsSupportedCompressedTexFormat(GL_PALETTE4_RGBA8_OES));  // before init
  ASSERT_TRUE(Init());
  // Relies on the OES palette enums being consecutive from GL_PALETTE4_RGB8_OES to
  // GL_PALETTE8_RGB5_A1_OES. Each one must be reported.
  for (int format = GL_PALETTE4_RGB8_OES; format <= GL_PALETTE8_RGB5_A1_OES; ++format)
    EXPECT_TRUE(graphics->IsSupportedCompressedTexFormat(format)) << std::hex << format;
  // An unlisted value, an uncompressed format and zero are all refused.
  EXPECT_FALSE(graphics->IsSupportedCompressedTexFormat(0xFFFF));
  EXPECT_FALSE(graphics->IsSupportedCompressedTexFormat(GL_RGBA));
  EXPECT_FALSE(graphics->IsSupportedCompressedTexFormat(0));
}

TEST(GraphicsContext, CompressedFormatsHiddenFromGLAreUnsupported) {
  // Hidden before Init, so the list the context reports lacks these two. A palette format that is
  // not hidden still passes.
  gltest::HideCompressedFormats({GL_PALETTE4_RGBA8_OES, GL_PALETTE8_RGB8_OES});
  ASSERT_TRUE(Init());
  CGraphics2D* graphics = CGraphics2D::Instance();
  EXPECT_FALSE(graphics->IsSupportedCompressedTexFormat(GL_PALETTE4_RGBA8_OES));
  EXPECT_FALSE(graphics->IsSupportedCompressedTexFormat(GL_PALETTE8_RGB8_OES));
  EXPECT_TRUE(graphics->IsSupportedCompressedTexFormat(GL_PALETTE4_RGB8_OES));
}

TEST(GraphicsContext, CheckErrorPrintsOneErrorPerCall) {
  ASSERT_TRUE(Init());
  const struct {
    GLenum error;
    const char* line;
  } rows[] = {{GL_INVALID_ENUM, "GL_INVALID_ENUM"},
              {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
              {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
              {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
              {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
              {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
              {0x0506, "Unknown OpenGL Error"}};
  for (const auto& row : rows) {
    // QueueGLError sets what the next glGetError returns. gl_checkError returns true when it finds
    // an error.
    gltest::QueueGLError(row.error);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(gl_checkError());
    EXPECT_EQ(std::string(row.line) + "\n", testing::internal::GetCapturedStdout());
  }
  // Two pending: the first is printed, the second waits for the next call.
  gltest::QueueGLError(GL_INVALID_VALUE);
  gltest::QueueGLError(GL_OUT_OF_MEMORY);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(gl_checkError());
  EXPECT_EQ("GL_INVALID_VALUE\n", testing::internal::GetCapturedStdout());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(gl_checkError());
  // With the queue empty the third call finds nothing and returns false, printing nothing, so the
  // captured text holds only the second error.
  EXPECT_FALSE(gl_checkError());
  EXPECT_EQ("GL_OUT_OF_MEMORY\n", testing::internal::GetCapturedStdout());
  // A real error from Mesa.
  glEnable(0x1234);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(gl_checkError());
  EXPECT_EQ("GL_INVALID_ENUM\n", testing::internal::GetCapturedStdout());
}

TEST(GraphicsContext, InitDiscardsOlderErrorsAndReportsItsOwn) {
  // Before the context: an old error the drain must eat, the drain's end, then an error
  // that stands for one raised while setting the state.
  gltest::QueueGLError(GL_INVALID_ENUM);
  gltest::QueueGLError(GL_NO_ERROR);
  gltest::QueueGLError(GL_OUT_OF_MEMORY);
  testing::internal::CaptureStdout();
  // Init still returns true. It prints the error it found, raises exactly one assert, and logs its
  // own name to the debug text.
  EXPECT_TRUE(Init());
  EXPECT_EQ("GL_OUT_OF_MEMORY\n", testing::internal::GetCapturedStdout());
  const std::vector<std::string> asserts = Host::CapturedAsserts();
  ASSERT_EQ(1u, asserts.size());
  EXPECT_NE(std::string::npos, asserts[0].find("CGraphics2D::init Initialization Error (line 162 in "
                                               "Sparvo2D/Src/CGraphics2D)"))
      << asserts[0];
  // Lines drops any unterminated tail, so the name counts only if it was logged as a full line.
  const std::vector<std::string> lines = Lines(Host::CapturedDebugText());
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "CGraphics2D::init()"));
}

TEST(GraphicsContext, SwapBufferPresentsOnlyWithAContext) {
  // Never initialised (as after cleanup): false, and no crash.
  EXPECT_FALSE(CGraphics2D::Instance()->swapBuffer());
  // With no context, swapBuffer records no frame in the call counter.
  EXPECT_TRUE(gltest::Frames().empty());
  ASSERT_TRUE(Init());
  // Drops any record made during init, so Frames below holds exactly the two swaps.
  gltest::ClearFrames();
  CGraphics2D::Instance()->clearBuffer();
  DrawQuad(1.0, tColor{0, 255, 0, 255});
  EXPECT_TRUE(CGraphics2D::Instance()->swapBuffer());
  CGraphics2D::Instance()->clearBuffer();
  EXPECT_TRUE(CGraphics2D::Instance()->swapBuffer());
  const std::vector<gltest::GLCalls> frames = gltest::Frames();
  ASSERT_EQ(2u, frames.size());
  // The first frame holds DrawQuad's single glDrawArrays. The second, only cleared, holds no draw
  // of any kind.
  EXPECT_EQ(1, frames[0].drawArrays);
  EXPECT_EQ(0, frames[1].draws());
}

TEST(GraphicsContext, PresentedFramesDoNotPileUpOffScreen) {
  // The host's surface is a pbuffer, which a swap alone never ends a frame of: the software
  // rasteriser kept every frame queued, about half a kilobyte of heap each.
  ASSERT_TRUE(Init());
  auto frame = [] {
    CGraphics2D::Instance()->clearBuffer();
    DrawQuad(1.0, tColor{0, 255, 0, 255});
    ASSERT_TRUE(CGraphics2D::Instance()->swapBuffer());
    gltest::ClearFrames();  // the call counter's own record of each frame
  };
  // The baseline is taken only after 300 frames, so allocations made once are already done.
  for (int i = 0; i < 300; ++i) frame();
  const size_t warm = heaptest::HeapInUse();
  for (int i = 0; i < 2000; ++i) frame();
  // A signed difference, because the heap may shrink. 2000 frames at about 512 bytes each would be
  // about 1 MB, well over the 256 KiB bound.
  const long grown = static_cast<long>(heaptest::HeapInUse()) - static_cast<long>(warm);
  RecordProperty("heap_growth_bytes", static_cast<int>(grown));
  EXPECT_LT(grown, 256 * 1024);
  // The last frame must still read back green.
  EXPECT_EQ(Rgba({0, 255, 0, 255}), gltest::ReadFrame().At(kWidth / 2, kHeight / 2));
}
