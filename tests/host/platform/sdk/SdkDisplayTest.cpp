// The display service stand-in: pitch rules, the failure switch, layers and the composed screen.
#include <gtest/gtest.h>

#include <png.h>
#include <cstring>

#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

using namespace Plovix::Tessel;

// Width 10 and height 6 give pitches of 20 bytes for ARGB4444 and RGB565 (2 bytes per pixel), 40
// for ARGB8888, 30 for RGB888, and 20 for YUV420.
TEST(SdkDisplay, SurfacesHaveThePitchOfTheirFormat) {
  struct Case {
    tPixelFormat format;
    int pitch;
  } cases[] = {{kPixelFormatARGB4444, 20},
               {kPixelFormatRGB565, 20},
               {kPixelFormatARGB8888, 40},
               {kPixelFormatRGB888, 30},
               {kPixelFormatYUV420, 20}};
  CDisplayMPI display;
  for (const Case& c : cases) {
    // CreateHandle takes the height before the width, as the GetHeight and GetWidth checks below
    // show.
    tDisplayHandle h = display.CreateHandle(6, 10, c.format, nullptr);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(c.pitch, display.GetPitch(h)) << c.format;
    EXPECT_EQ(10, display.GetWidth(h));
    EXPECT_EQ(6, display.GetHeight(h));
    EXPECT_EQ(c.format, display.GetPixelFormat(h));
    EXPECT_NE(nullptr, display.GetBuffer(h));
    display.DestroyHandle(h, true);
  }
  // A value that names none of the listed formats creates nothing, and the getters give zero or
  // null for a null handle.
  EXPECT_EQ(nullptr, display.CreateHandle(6, 10, static_cast<tPixelFormat>(9), nullptr));
  EXPECT_EQ(0, display.GetWidth(nullptr));
  EXPECT_EQ(nullptr, display.GetBuffer(nullptr));
  // The failure switch fails only the next create; the create right after it succeeds.
  Host::FailCreateHandle(1);
  EXPECT_EQ(nullptr, display.CreateHandle(6, 10, kPixelFormatARGB8888, nullptr));
  tDisplayHandle h = display.CreateHandle(6, 10, kPixelFormatARGB8888, nullptr);
  EXPECT_NE(nullptr, h);
  display.DestroyHandle(h, true);
  // Every handle made above was destroyed, and the failed creates left no surface behind.
  EXPECT_EQ(0, Host::LiveSurfaces());
}

namespace {
void Fill8888(CDisplayMPI& d, tDisplayHandle h, uint32_t argb) {
  uint8_t* p = d.GetBuffer(h);
  // Writes height times width pixels back to back, so it relies on a pitch of exactly four bytes
  // per pixel, as the first test shows for ARGB8888.
  for (int i = 0; i < d.GetHeight(h) * d.GetWidth(h); ++i) std::memcpy(p + 4 * i, &argb, 4);
}
}  // namespace

TEST(SdkDisplay, ComposesLayersByOrderThroughViewportAndOpacity) {
  // The screen is 8 wide and 4 high, so pixel index y*8+x; index 4 is the fifth column of the
  // first row.
  Host::SetScreenSize(8, 4);
  CDisplayMPI d;
  tDisplayHandle top = d.CreateHandle(4, 4, kPixelFormatARGB8888, nullptr);
  tDisplayHandle bottom = d.CreateHandle(4, 8, kPixelFormatARGB8888, nullptr);
  tDisplayHandle big = d.CreateHandle(8, 8, kPixelFormatRGB565, nullptr);
  Fill8888(d, top, 0xFF0000FFu);
  Fill8888(d, bottom, 0xFFFF0000u);
  // RGB565: left half of the big surface white, right half green.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint16_t w = x < 4 ? 0xFFFF : 0x07E0;
      // Each RGB565 row is 8 pixels of 2 bytes, so rows start 16 bytes apart.
      std::memcpy(d.GetBuffer(big) + y * 16 + 2 * x, &w, 2);
    }
  }
  // The overlay at x 4 covers screen columns 4 to 7; columns 0 to 3 show only the red layer.
  d.Register(top, 4, 0, kDisplayOnOverlay, 0);  // registered first, but on top
  d.Register(bottom, 0, 0, kDisplayOnLayer1, 0);
  EXPECT_EQ(top, d.GetCurrentDisplayHandle());
  EXPECT_EQ(nullptr, d.GetCurrentDisplayHandle(kPixelFormatYUV420));
  auto screen = Host::ComposeScreen();
  EXPECT_EQ(0xFFFF0000u, screen.pixels[0]);
  EXPECT_EQ(0xFF0000FFu, screen.pixels[4]);
  d.SetAlpha(top, 50, true);
  screen = Host::ComposeScreen();
  // At opacity 50 the red channel comes out 0x80 and the blue 0x7F.
  EXPECT_EQ(0xFF80007Fu, screen.pixels[4]);  // half blue over red
  // A viewport shows a window of a larger surface at the layer's place.
  d.UnRegister(top, 0);
  d.Register(big, 0, 0, kDisplayOnLayer2, 0);
  // A 4-wide window starting at column 2 fits in the 8-wide surface; starting at column 6 it would
  // run past column 8, so it is refused.
  ASSERT_EQ(kNoErr, d.SetViewport(big, 2, 0, 4, 4));
  EXPECT_EQ(kInvalidParamErr, d.SetViewport(big, 6, 0, 4, 4));
  screen = Host::ComposeScreen();
  // Screen column 1 shows surface column 3, which is white; column 2 shows surface column 4, which
  // is green.
  EXPECT_EQ(0xFFFFFFFFu, screen.pixels[1]);
  EXPECT_EQ(0xFF00FF00u, screen.pixels[2]);
  EXPECT_EQ(0xFFFF0000u, screen.pixels[4]);  // beyond the window: the layer below
  ASSERT_EQ(2u, Host::Layers().size());
  EXPECT_EQ(big, Host::Layers().back().handle);
  // Written as a PNG a person can open, and read back the same.
  const std::string path = testing::TempDir() + "screen.png";
  ASSERT_TRUE(Host::WritePng(screen, path));
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  // BGRA bytes match the 32-bit pixels as they lie in memory on a little-endian host, so the
  // vectors compare word for word.
  png.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> back(8 * 4);
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(screen.pixels, back);
  Host::ResetDisplay();
}

TEST(SdkDisplay, ScreenStatsGiveHeightThenWidth) {
  Host::SetScreenSize(480, 272);
  const tDisplayScreenStats* stats = CDisplayMPI().GetScreenStats(0);
  // The stats begin with two unsigned shorts: the height first, then the width. This is the
  // reverse of SetScreenSize's order.
  const auto* words = reinterpret_cast<const unsigned short*>(stats);
  EXPECT_EQ(272, words[0]);
  EXPECT_EQ(480, words[1]);
}
