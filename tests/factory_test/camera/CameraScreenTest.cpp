// The camera test's window by screen class, markers and highlights drawn on the overlay, and
// the picture reduced into the window layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CameraFixture.h"
#include "FactoryTestSupport.h"
#include "globals/Globals.h"

using namespace cameratest;

using TollgateCameraScreen = CameraFixture;

TEST_F(TollgateCameraScreen, MarkersOnClassOneAndThree) {
  struct Case {
    int screenClass, width, height, X, Y, W, H;
  } cases[] = {{1, 320, 240, 40, 63, 240, 180}, {3, 800, 600, 240, 180, 480, 360}};
  for (const Case& c : cases) {
    factorytest::LayProgram(c.width, c.height);
    gScreenSize = c.screenClass;
    Make();
    BlackOverlay();
    mTest->DrawImageAlignmentMarkers();
    const int off = 10, roff = 8;  // the configuration's marker offsets
    const uint32_t green = 0x9600FF00, clear = 0, black = 0xFF000000;
    struct Probe {
      int x, y;
      uint32_t colour;
    } probes[] = {
        {c.X - 1, c.Y, black},
        {c.X, c.Y, clear},
        // On class 1 the window reaches row 243 of 240: cleared down to the last row.
        {c.X + c.W - 1, std::min(c.Y + c.H, c.height) - 1, clear},
        {c.X + c.W, c.Y, black},
        {c.X + off, c.Y + roff, green},
        {c.X + off + 19, c.Y + roff + 4, green},
        {c.X + off + 20, c.Y + roff, clear},
        {c.X + off + 4, c.Y + roff + 19, green},
        {c.X + off + 5, c.Y + roff + 5, clear},
        {c.X + c.W - off - 1, c.Y + roff, green},
        {c.X + c.W - off, c.Y + roff, clear},
        {c.X + c.W - off - 20, c.Y + roff + 4, green},
        {c.X + off, c.Y + c.H - roff - 1, green},
        {c.X + off, c.Y + c.H - roff, clear},
        {c.X + c.W - off - 1, c.Y + c.H - roff - 20, green},
        {c.X + c.W - off - 6, c.Y + c.H - roff - 6, clear},
    };
    for (const Probe& p : probes)
      EXPECT_EQ(p.colour, Overlay(p.x, p.y)) << "class " << c.screenClass << " at " << p.x << ", " << p.y;
    mTest.reset();
  }
}

TEST_F(TollgateCameraScreen, HighlightsScaleToTheWindow) {
  Make();
  BlackOverlay();
  mTest->HighlightToScale(0, 1600, 300, 0x0000FF);  // a bar at window row 45, rows 43 to 46
  EXPECT_EQ(0x640000FFu, Overlay(40, 63 + 43));
  EXPECT_EQ(0x640000FFu, Overlay(279, 63 + 46));
  EXPECT_EQ(0xFF000000u, Overlay(40, 63 + 47));
  EXPECT_EQ(0xFF000000u, Overlay(280, 63 + 45));
  mTest->HighlightToScale(239, 359, 239, 359, 0xFFFFFF);  // 35..53 x 35..53 (times 240 / 1600)
  EXPECT_EQ(0x64FFFFFFu, Overlay(40 + 35, 63 + 35));
  EXPECT_EQ(0xFF000000u, Overlay(40 + 53, 63 + 53));
  // A loaded picture scales as it was reduced: by whole steps of 6.
  reload_ = true;
  int x = 1599, y = 1199;
  EXPECT_EQ(40 + 240, mTest->ScaleCol(x));  // 266 limited to the width
  EXPECT_EQ(63 + 199, mTest->ScaleRow(y));  // rows are not limited
  reload_ = false;
  x = 1599;
  EXPECT_EQ(40 + 239, mTest->ScaleCol(x));
}

// Rows and columns 0, 6, 12 ... at 240 x 180; 0, 3, 6 ... at 480 x 360.
TEST_F(TollgateCameraScreen, ResizeTakesEveryNthPixel) {
  std::vector<unsigned char> src(1600 * 1200 * 3);
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) {
      unsigned char* p = &src[(y * 1600 + x) * 3];
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(x >> 8);
      p[2] = static_cast<unsigned char>(y);
    }
  Plovix::Tessel::tVideoSurf in{1600, 1200, 4800, src.data(), Plovix::Tessel::kPixelFormatRGB888};
  for (int step : {6, 3}) {
    const int w = step == 6 ? 240 : 480, h = step == 6 ? 180 : 360;
    std::vector<unsigned char> dst(w * h * 3);
    Plovix::Tessel::tVideoSurf out{w, h, w * 3, dst.data(), Plovix::Tessel::kPixelFormatRGB888};
    ASSERT_TRUE(CCameraTest::ResizeNearestNeighbor(in, out, 3, false));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = &dst[(y * w + x) * 3];
        ASSERT_EQ(x * step, p[0] | p[1] << 8) << step;
        ASSERT_EQ(static_cast<unsigned char>(y * step), p[2]) << step;
      }
  }
  Plovix::Tessel::tVideoSurf none{0, 0, 0, nullptr, Plovix::Tessel::kPixelFormatRGB888};
  EXPECT_FALSE(CCameraTest::ResizeNearestNeighbor(in, none, 3, false));
}
