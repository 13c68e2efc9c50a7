// The font service stand-in: loading through the device root, metrics, drawing, the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/FontMPI.h"
#include "Plovix/Tessel/Host/FontControl.h"

using namespace Plovix::Tessel;

namespace {
// Copies the system DejaVu Sans into the device root as /fonts/Sans.ttf, so that LoadFont can find
// it by name. Drawing goes into a zeroed 120 by 80 surface of 32-bit pixels.
class FontService : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    pxtest::WriteFile("/fonts/Sans.ttf", bytes.str());
    font_.SetFontResourcePath("/fonts");
    pixels_.assign(static_cast<size_t>(kW) * kH, 0);
    // The row pitch is kW * 4 bytes, one uint32_t per pixel.
    surface_ = {kW, kH, kW * 4, reinterpret_cast<unsigned char*>(pixels_.data()), 3};
    // Clears the draw log so each test sees only its own draws.
    Host::ClearFontDraws();
  }
  // The box of pixels the text touched.
  void Box(int& left, int& top, int& right, int& bottom) {
    // Starting from left = kW and right = -1, a surface with no ink leaves right below left.
    left = kW, top = kH, right = -1, bottom = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (pixels_[y * kW + x] != 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
  }
  static const int kW = 120, kH = 80;
  CFontMPI font_;
  std::vector<uint32_t> pixels_;
  tFontSurf surface_;
};
}  // namespace

TEST_F(FontService, LoadsByNameFromTheResourcePath) {
  EXPECT_EQ(kInvalidFontHndl, font_.LoadFont("Missing.ttf", 14));
  pxtest::WriteFile("/fonts/NotAFont.ttf", "text");
  EXPECT_EQ(kInvalidFontHndl, font_.LoadFont("NotAFont.ttf", 14));
  const tFontHndl font = font_.LoadFont("Sans.ttf", 14);
  ASSERT_NE(kInvalidFontHndl, font);
  // Loading the 20-point font makes it the current one: the metrics before SelectFont already show
  // a height above 20.
  EXPECT_NE(kInvalidFontHndl, font_.LoadFont("/fonts/Sans.ttf", 20));  // an absolute path as it is
  tFontMetrics m = {};
  ASSERT_TRUE(font_.GetFontMetrics(&m));
  EXPECT_GT(m.height, 20);
  EXPECT_TRUE(font_.SelectFont(font));
  ASSERT_TRUE(font_.GetFontMetrics(&m));
  EXPECT_GT(m.ascent, 0);
  EXPECT_LT(m.descent, 0);
  EXPECT_GT(m.advance, 0);
  EXPECT_TRUE(font_.UnloadFont(font));
  // Once unloaded, the handle can no longer be selected, and with no current font DrawString
  // fails.
  EXPECT_FALSE(font_.SelectFont(font));
  int x = 0, y = 0;
  EXPECT_FALSE(font_.DrawString("A", x, y, &surface_, 0));  // nothing selected any more
}

TEST_F(FontService, DrawsInItsColourWithinTheSurface) {
  ASSERT_NE(kInvalidFontHndl, font_.LoadFont("Sans.ttf", 14));
  tFontMetrics m = {};
  font_.GetFontMetrics(&m);
  font_.SetFontColor(0xff00ff00);
  int x = 10, y = 5;
  // DrawString moves the pen: "\n" adds one line height to y, and x ends at the start plus the
  // last line's right edge.
  ASSERT_TRUE(font_.DrawString("Hi\nHi", x, y, &surface_, 0));
  EXPECT_EQ(5 + m.height, y);  // the second line
  tRect rect = {};
  font_.GetStringRect("Hi", &rect);
  EXPECT_EQ(10 + rect.right, x);
  int left, top, right, bottom;
  Box(left, top, right, bottom);
  EXPECT_GE(left, 10);
  EXPECT_GE(top, 5);
  // The ink runs below the first line's height, so the second line was drawn.
  EXPECT_LT(bottom, 5 + 2 * m.height);
  EXPECT_GT(bottom, 5 + m.height);
  int green = 0;
  // Counts only pixels equal to the colour exactly, leaving out antialiased edges.
  for (uint32_t px : pixels_) green += px == 0xff00ff00u;
  EXPECT_GT(green, 10);
  auto draws = Host::FontDraws();
  // One log entry per DrawString call, holding the whole text, the colour and the point size.
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("Hi\nHi", draws[0].text);
  EXPECT_EQ(0xff00ff00u, draws[0].color);
  EXPECT_EQ(14, draws[0].size);
  // Partly outside on every side: clipped, nothing written beyond the surface.
  int xs[] = {-8, kW - 6}, ys[] = {-8, kH - 6};
  for (int sx : xs)
    for (int sy : ys) {
      int cx = sx, cy = sy;
      EXPECT_TRUE(font_.DrawString("WWW", cx, cy, &surface_, 0));
    }
}

TEST_F(FontService, RotationTurnsTheTextAroundItsPosition) {
  ASSERT_NE(kInvalidFontHndl, font_.LoadFont("Sans.ttf", 12));
  // Only rotations 0 to 3 are taken; 4 gives kInvalidParamErr.
  EXPECT_EQ(kInvalidParamErr, font_.SetFontRotation(4));
  ASSERT_EQ(kNoErr, font_.SetFontRotation(1));  // a quarter turn counter-clockwise: reads upward
  int x = 40, y = 70;
  ASSERT_TRUE(font_.DrawString("Long", x, y, &surface_, 0));
  EXPECT_EQ(40, x);
  EXPECT_LT(y, 70);  // the pen went up
  int left, top, right, bottom;
  Box(left, top, right, bottom);
  // The ink box is taller than wide and lies right of x = 40 and above y = 70, so the text ran
  // upward from the pen.
  EXPECT_GT(bottom - top, right - left);  // taller than wide
  EXPECT_GE(left, 40);
  EXPECT_LE(bottom, 70);
}
