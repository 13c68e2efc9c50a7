// Making, copying and aliasing blit buffers.
#include <gtest/gtest.h>

#include "BlitTestSupport.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

using namespace Plovix::Tessel;
using namespace blittest;

TEST(BlitBuffer, NewBuffersAreArgb8888AndCopiesShareMemory) {
  CBlitBuffer empty;
  EXPECT_EQ(0, empty.width);
  EXPECT_EQ(0, empty.format);
  EXPECT_EQ(nullptr, empty.pixels);
  CBlitBuffer b;
  b.createNew(5, 3);
  EXPECT_EQ(20, b.pitch);
  EXPECT_EQ(kPixelFormatARGB8888, b.format);
  b.blitRect(tRect{0, 5, 0, 3}, 1, 2, 3, 4, false);
  CBlitBuffer copy = b;
  EXPECT_EQ(b.pixels, copy.pixels);
  EXPECT_EQ(2, b.ownedPixels.use_count());
  b.createNew(2, 2);  // the copy keeps the earlier memory alive
  EXPECT_EQ(1, copy.ownedPixels.use_count());
  EXPECT_EQ((std::vector<unsigned char>{3, 2, 1, 4}), At(copy, 4, 2));
  // Sizes whose rows cannot be counted make an empty buffer instead of a short one.
  Host::ClearCapturedAsserts();
  b.createNew(0x7FFFFFFF, 2);
  EXPECT_EQ(0, b.width);
  EXPECT_EQ(0, b.pitch);
  EXPECT_EQ(std::vector<std::string>{"CBlitBuffer::createNew: the size cannot be held\n"}, Asserts());
  b.createNew(-3, 4);
  EXPECT_EQ(0, b.height);
}

TEST(BlitBuffer, DeepCopyKeepsFormatAndPlanes) {
  CBlitBuffer yuv = Make(kPixelFormatYUV420, 4, 4);
  yuv.blitRect(tRect{0, 4, 0, 4}, 255, 0, 0, 255, false);
  CBlitBuffer copy;
  copy.createFromBuffer(yuv);
  EXPECT_NE(yuv.pixels, copy.pixels);
  EXPECT_EQ(kPixelFormatYUV420, copy.format);
  EXPECT_EQ(8, copy.pitch);
  EXPECT_EQ(Bytes(yuv), Bytes(copy));
  yuv.blitRect(tRect{0, 4, 0, 4}, 0, 0, 0, 255, false);
  EXPECT_EQ(82, copy.pixels[0]);
}

// Drawing into a surface shows on the screen; the composed screen is kept as a PNG.
TEST(BlitBuffer, AliasesADisplaySurface) {
  Host::SetScreenSize(32, 24);
  CDisplayMPI display;
  tDisplayHandle h = display.CreateHandle(24, 32, kPixelFormatARGB8888, nullptr);
  display.Register(h, 0, 0, kDisplayOnLayer1, 0);
  CBlitBuffer screen;
  screen.createNew(1, 1);
  screen.setFromDisplayHandle(h);
  EXPECT_EQ(32, screen.width);
  EXPECT_EQ(24, screen.height);
  EXPECT_EQ(128, screen.pitch);
  EXPECT_EQ(display.GetBuffer(h), screen.pixels);
  EXPECT_FALSE(screen.ownedPixels);
  screen.blitRect(tRect{0, 32, 0, 24}, 255, 255, 255, 255, false);
  screen.blitRect(tRect{4, 28, 4, 20}, 0, 0, 255, 255, false);
  screen.blitRect(tRect{8, 24, 8, 16}, 255, 0, 0, 128, true);
  Host::Image img = Host::ComposeScreen();
  EXPECT_EQ(0xFFFFFFFFu, img.pixels[0]);
  EXPECT_EQ(0xFF0000FFu, img.pixels[5 * 32 + 5]);
  EXPECT_EQ(0xFF7F007Eu, img.pixels[10 * 32 + 10]);  // red at 128 over blue: k = 127, R 127, B 126
  EXPECT_TRUE(Host::WritePng(img, testing::TempDir() + "blit_alias.png"));
  CBlitBuffer none;
  none.setFromDisplayHandle(nullptr);
  EXPECT_EQ(0, none.width);
  EXPECT_EQ(nullptr, none.pixels);
  none.blitRect(tRect{0, 4, 0, 4}, 1, 1, 1, 1, false);  // nothing to draw into
}
