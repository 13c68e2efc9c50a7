// The font service stand-in: loading through the device root, metrics, drawing, the log;
// box fonts for exact pixels (byte order, lines, quarter turns), blending over an opaque layer,
// and handles that belong to one object.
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
class FontService : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    pxtest::WriteFile("/fonts/Sans.ttf", bytes.str());
    mFont.SetFontResourcePath("/fonts");
    mPixels.assign(static_cast<size_t>(kW) * kH, 0);
    mSurface = {kW, kH, kW * 4, reinterpret_cast<unsigned char*>(mPixels.data()), 3};
    Host::ClearFontDraws();
  }
  // The box of pixels the text touched.
  void Box(int& left, int& top, int& right, int& bottom) {
    left = kW, top = kH, right = -1, bottom = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (mPixels[y * kW + x] != 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
  }
  static const int kW = 120, kH = 80;
  CFontMPI mFont;
  std::vector<uint32_t> mPixels;
  tFontSurf mSurface;
};
}  // namespace

TEST_F(FontService, LoadsByNameFromTheResourcePath) {
  EXPECT_EQ(kInvalidFontHndl, mFont.LoadFont("Missing.ttf", 14));
  pxtest::WriteFile("/fonts/NotAFont.ttf", "text");
  EXPECT_EQ(kInvalidFontHndl, mFont.LoadFont("NotAFont.ttf", 14));
  const tFontHndl font = mFont.LoadFont("Sans.ttf", 14);
  ASSERT_NE(kInvalidFontHndl, font);
  EXPECT_NE(kInvalidFontHndl, mFont.LoadFont("/fonts/Sans.ttf", 20));  // an absolute path as it is
  tFontMetrics m = {};
  ASSERT_EQ(kNoErr, mFont.GetFontMetrics(&m));
  EXPECT_GT(m.height, 20);
  EXPECT_TRUE(mFont.SelectFont(font));
  ASSERT_EQ(kNoErr, mFont.GetFontMetrics(&m));
  EXPECT_GT(m.ascent, 0);
  EXPECT_LT(m.descent, 0);
  EXPECT_GT(m.advance, 0);
  EXPECT_EQ(kNoErr, mFont.UnloadFont(font));
  EXPECT_FALSE(mFont.SelectFont(font));
  int x = 0, y = 0;
  EXPECT_FALSE(mFont.DrawString("A", x, y, &mSurface));  // nothing selected any more
}

TEST_F(FontService, DrawsInItsColourWithinTheSurface) {
  ASSERT_NE(kInvalidFontHndl, mFont.LoadFont("Sans.ttf", 14));
  tFontMetrics m = {};
  mFont.GetFontMetrics(&m);
  mFont.SetFontColor(0xff00ff00);
  int x = 10, y = 5;
  ASSERT_TRUE(mFont.DrawString("Hi\nHi", x, y, &mSurface));
  EXPECT_EQ(5 + m.height, y);  // the second line
  tRect rect = {};
  mFont.GetStringRect("Hi", &rect);
  EXPECT_EQ(10 + rect.right, x);
  int left, top, right, bottom;
  Box(left, top, right, bottom);
  EXPECT_GE(left, 10);
  EXPECT_GE(top, 5);
  EXPECT_LT(bottom, 5 + 2 * m.height);
  EXPECT_GT(bottom, 5 + m.height);
  int green = 0;
  for (uint32_t px : mPixels) green += px == 0xff00ff00u;
  EXPECT_GT(green, 10);
  auto draws = Host::FontDraws();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("Hi\nHi", draws[0].text);
  EXPECT_EQ(0xff00ff00u, draws[0].color);
  EXPECT_EQ(14, draws[0].size);
  // Partly outside on every side: clipped, nothing written beyond the surface.
  int xs[] = {-8, kW - 6}, ys[] = {-8, kH - 6};
  for (int sx : xs)
    for (int sy : ys) {
      int cx = sx, cy = sy;
      EXPECT_TRUE(mFont.DrawString("WWW", cx, cy, &mSurface));
    }
}

TEST_F(FontService, RotationTurnsTheTextAroundItsPosition) {
  ASSERT_NE(kInvalidFontHndl, mFont.LoadFont("Sans.ttf", 12));
  EXPECT_EQ(kInvalidParamErr, mFont.SetFontRotation(4));
  ASSERT_EQ(kNoErr, mFont.SetFontRotation(1));  // a quarter turn counter-clockwise: reads upward
  int x = 40, y = 70;
  ASSERT_TRUE(mFont.DrawString("Long", x, y, &mSurface));
  EXPECT_EQ(40, x);
  EXPECT_LT(y, 70);  // the pen went up
  int left, top, right, bottom;
  Box(left, top, right, bottom);
  EXPECT_GT(bottom - top, right - left);  // taller than wide
  EXPECT_GE(left, 40);
  EXPECT_LE(bottom, 70);
}

namespace {
// 10 pixels per character, boxes 9 wide from the baseline up 8; lines 12 apart.
class BoxFontService : public FontService {
 protected:
  void SetUp() override {
    FontService::SetUp();
    Host::RegisterBoxFont("/fonts/Box.ttf", Host::BoxFontMetrics{10, 8, -2, 12});
    ASSERT_NE(kInvalidFontHndl, mFont.LoadFont("Box.ttf", 12));
  }
};
}  // namespace

TEST_F(BoxFontService, PixelsAreBlueGreenRedAlphaAndLinesGoDown) {
  mFont.SetFontColor(0xffff0000);
  int x = 5, y = 3;
  ASSERT_TRUE(mFont.DrawString("AB\nC", x, y, &mSurface));
  EXPECT_EQ(0xffff0000u, mPixels[3 * kW + 5]);  // bytes 00 00 ff ff: red
  EXPECT_EQ(0u, mPixels[3 * kW + 14]);          // the gap between boxes
  EXPECT_EQ(0xffff0000u, mPixels[(3 + 12) * kW + 5]);
  EXPECT_EQ(15, x);
  EXPECT_EQ(15, y);
  tRect rect = {};
  ASSERT_EQ(kNoErr, mFont.GetStringRect("AB\nC", &rect));
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(20, rect.right);
  EXPECT_EQ(8, rect.top);       // y up from the first baseline
  EXPECT_EQ(-12, rect.bottom);  // the second line's baseline
}

TEST_F(BoxFontService, QuarterTurnsCounterClockwiseAroundThePosition) {
  struct Case {
    unsigned rotation;
    int left, top, right, bottom, endX, endY;
  } cases[] = {
      {0, 50, 40, 58, 47, 60, 40},
      {1, 50, 32, 57, 40, 50, 30},
      {2, 42, 33, 50, 40, 40, 40},
      {3, 43, 40, 50, 48, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    std::fill(mPixels.begin(), mPixels.end(), 0);
    ASSERT_EQ(kNoErr, mFont.SetFontRotation(c.rotation));
    int x = 50, y = 40;
    ASSERT_TRUE(mFont.DrawString("A", x, y, &mSurface));
    int left, top, right, bottom;
    Box(left, top, right, bottom);
    EXPECT_EQ(c.left, left);
    EXPECT_EQ(c.top, top);
    EXPECT_EQ(c.right, right);
    EXPECT_EQ(c.bottom, bottom);
    EXPECT_EQ(c.endX, x);
    EXPECT_EQ(c.endY, y);
    EXPECT_EQ(c.rotation, Host::FontDraws().back().rotation);
  }
}

TEST_F(FontService, GlyphEdgesBlendIntoAnOpaqueLayer) {
  std::fill(mPixels.begin(), mPixels.end(), 0xff000000u);
  ASSERT_NE(kInvalidFontHndl, mFont.LoadFont("Sans.ttf", 20));
  int x = 10, y = 10;
  ASSERT_TRUE(mFont.DrawString("O", x, y, &mSurface));
  int white = 0, grey = 0;
  for (uint32_t px : mPixels) {
    ASSERT_EQ(0xffu, px >> 24);  // the layer stays opaque
    const uint32_t blue = px & 0xff;
    EXPECT_EQ(blue * 0x010101u, px & 0xffffff);  // grey: white over black
    white += blue == 0xff;
    grey += blue > 0 && blue < 0xff;
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(grey, 10);  // the anti-aliased edge
}

TEST_F(FontService, HandlesBelongToTheObjectThatLoadedThem) {
  const int before = Host::LoadedFonts();
  {
    CFontMPI other;
    EXPECT_EQ(kInvalidFontHndl, other.LoadFont("Sans.ttf", 0));  // no size
    const tFontHndl theirs = other.LoadFont("Sans.ttf", 14);
    ASSERT_NE(kInvalidFontHndl, theirs);
    EXPECT_EQ(before + 1, Host::LoadedFonts());
    EXPECT_FALSE(mFont.SelectFont(theirs));
    EXPECT_EQ(kInvalidParamErr, mFont.UnloadFont(theirs));
    tFontMetrics m = {};
    EXPECT_EQ(kInvalidParamErr, mFont.GetFontMetrics(&m));
    int x = 0, y = 0;
    EXPECT_FALSE(mFont.DrawString("A", x, y, &mSurface));
    ASSERT_FALSE(Host::FontDraws().empty());
    EXPECT_EQ(0, Host::FontDraws().back().size);  // logged, drawn with no font
  }
  EXPECT_EQ(before, Host::LoadedFonts());  // an object's fonts go with it
}
