// Converting 16- and 24-bit buffers into ARGB8888, the order of its checks, and pre-mixing.
#include <gtest/gtest.h>

#include "BlitTestSupport.h"

using namespace Plovix::Tessel;
using namespace blittest;

// Pixel bytes in memory order; an ARGB8888 pixel reads blue, green, red, alpha.
typedef std::vector<unsigned char> Px;

TEST(BlitConvert, ChannelsAreShiftedNotReplicated) {
  struct Case {
    int format;
    Px source;
    Px want;
  } cases[] = {
      {kPixelFormatARGB4444, Word(0xFFFF), {0xF0, 0xF0, 0xF0, 0xF0}},
      {kPixelFormatARGB4444, Word(0x7135), {0x50, 0x30, 0x10, 0x70}},
      {kPixelFormatRGB565, Word(0xFFFF), {0xF8, 0xFC, 0xF8, 0xFF}},
      {kPixelFormatRGB565, Word(0x11AA), {0x50, 0x34, 0x10, 0xFF}},
      {kPixelFormatRGB888, {0x56, 0x34, 0x12}, {0x56, 0x34, 0x12, 0xFF}},
  };
  for (const Case& c : cases) {
    CBlitBuffer src = Make(c.format, 3, 2);
    FillPixels(src, c.source);
    CBlitBuffer dst = Make(kPixelFormatARGB8888, 3, 2);
    dst.copyNon8888To8888(src, tRect{0, 3, 0, 2});
    // Pixel (2, 1) is the last column and row, so the whole 3x2 buffer must have been converted.
    EXPECT_EQ(c.want, At(dst, 2, 1)) << c.format;
  }
}

TEST(BlitConvert, TakesTheSourceRectangle) {
  CBlitBuffer src = Make(kPixelFormatRGB888, 4, 3);
  for (int i = 0; i < 12; ++i) src.pixels[3 * i] = static_cast<unsigned char>(i);  // blue = index
  CBlitBuffer dst = Make(kPixelFormatARGB8888, 2, 2);
  // The rectangle covers source columns 1 to 2 and rows 1 to 2; blue holds the index y * 4 + x, so
  // the destination corners read 5, 6, 9 and 10.
  dst.copyNon8888To8888(src, tRect{1, 3, 1, 3});
  EXPECT_EQ(5, At(dst, 0, 0)[0]);
  EXPECT_EQ(6, At(dst, 1, 0)[0]);
  EXPECT_EQ(9, At(dst, 0, 1)[0]);
  EXPECT_EQ(10, At(dst, 1, 1)[0]);
}

TEST(BlitConvert, ChecksInOrderAndCopiesNothingAfterAFailure) {
  const std::string dims = "The destination buffer must have the same pixel dimentions as the source rect\n";
  struct Case {
    int dstFormat, srcFormat;
    tRect rect;
    std::string message;
  } cases[] = {
      {kPixelFormatRGB565, kPixelFormatARGB8888, {0, 3, 0, 1}, dims},  // height first, before formats
      {kPixelFormatRGB565, kPixelFormatARGB8888, {0, 2, 0, 2}, dims},  // then width
      {kPixelFormatRGB565, kPixelFormatARGB8888, {0, 3, 0, 2}, "The destination format must be kPixelFormatARGB8888\n"},
      {kPixelFormatARGB8888, kPixelFormatARGB8888, {0, 3, 0, 2}, "Unsupported source PixelFormat used"},
      {kPixelFormatARGB8888, kPixelFormatYUV420, {0, 3, 0, 2}, "Unsupported source PixelFormat used"},
      // A rectangle off the source would be read past its memory.
      {kPixelFormatARGB8888, kPixelFormatRGB565, {2, 5, 0, 2}, "The source rect must lie inside the source buffer\n"},
      {kPixelFormatARGB8888, kPixelFormatRGB565, {0, 3, -1, 1}, "The source rect must lie inside the source buffer\n"},
  };
  for (const Case& c : cases) {
    Host::ClearCapturedAsserts();
    // The source is 4 wide and the destination 3, so a 3-wide rectangle can pass the size check
    // while still starting outside the source.
    CBlitBuffer src = Make(c.srcFormat, 4, 2, 0x11);
    CBlitBuffer dst = Make(c.dstFormat, 3, 2, 0x42);
    const std::string before = Bytes(dst);
    dst.copyNon8888To8888(src, c.rect);
    // Each refused call must leave every destination byte unchanged and raise exactly one report.
    EXPECT_EQ(before, Bytes(dst));
    EXPECT_EQ(std::vector<std::string>{c.message}, Asserts());
  }
}

TEST(BlitPreMix, TwoFormulas) {
  // Own pixel channel 200 at alpha 100 over background channel 50 at alpha 200:
  // without a mask e = (200 * 156) >> 8 = 121, P = (200 * 100 + 50 * 121) >> 8 = 101;
  // with one e = floor(200 * 155 / 255) = 121, P = floor(26050 / 255) = 102.
  CBlitBuffer bg = Make(kPixelFormatARGB8888, 2, 1);
  FillPixels(bg, {50, 50, 50, 200});
  CBlitBuffer plain = Make(kPixelFormatARGB8888, 2, 1);
  FillPixels(plain, {200, 200, 200, 100});
  plain.preMixWithBuffer(bg, 0, 0, nullptr);
  EXPECT_EQ((Px{101, 101, 101, 255}), At(plain, 0, 0));
  CBlitBuffer masked = Make(kPixelFormatARGB8888, 2, 1);
  FillPixels(masked, {200, 200, 200, 100});
  CBlitBuffer mask = Make(kPixelFormatARGB8888, 2, 1);
  // Only the mask's alpha byte is set, and a nonzero value there chooses the masked formula.
  FillPixels(mask, {0, 0, 0, 1});
  masked.preMixWithBuffer(bg, 0, 0, &mask);
  EXPECT_EQ((Px{102, 102, 102, 255}), At(masked, 1, 0));
}

TEST(BlitPreMix, LeavesAlonePixelsTheRulesSkip) {
  CBlitBuffer bg = Make(kPixelFormatARGB8888, 4, 1);
  FillPixels(bg, {50, 50, 50, 255});
  // Without a mask: alpha 0 and 255 stay.
  CBlitBuffer plain = Make(kPixelFormatARGB8888, 2, 1);
  std::memcpy(plain.pixels, "\x09\x09\x09\x00\x09\x09\x09\xFF", 8);
  plain.preMixWithBuffer(bg, 0, 0, nullptr);
  EXPECT_EQ(std::string("\x09\x09\x09\x00\x09\x09\x09\xFF", 8), Bytes(plain));
  // With a mask: mask alpha 0 and own alpha 255 stay; own alpha 0 takes the background's part.
  CBlitBuffer masked = Make(kPixelFormatARGB8888, 3, 1);
  std::memcpy(masked.pixels, "\x09\x09\x09\x10\x09\x09\x09\xFF\x09\x09\x09\x00", 12);
  CBlitBuffer mask = Make(kPixelFormatARGB8888, 3, 1);
  std::memcpy(mask.pixels, "\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x01", 12);
  masked.preMixWithBuffer(bg, 0, 0, &mask);
  EXPECT_EQ((Px{9, 9, 9, 0x10}), At(masked, 0, 0));
  EXPECT_EQ((Px{9, 9, 9, 0xFF}), At(masked, 1, 0));
  EXPECT_EQ((Px{50, 50, 50, 0xFF}), At(masked, 2, 0));
}

// Only the part over the background is mixed; the rest would be read past the background.
TEST(BlitPreMix, StopsAtTheBackgroundsEdge) {
  CBlitBuffer bg = Make(kPixelFormatARGB8888, 3, 2);
  FillPixels(bg, {50, 50, 50, 255});
  struct Case {
    long x, y;
    const char* mixed;  // rows of the 2x2 buffer, '#' where mixed
  } cases[] = {{0, 0, "####"}, {2, 1, "#..."}, {-1, 0, ".#.#"}, {0, -1, "..##"}, {5, 0, "...."}};
  for (const Case& c : cases) {
    CBlitBuffer own = Make(kPixelFormatARGB8888, 2, 2);
    FillPixels(own, {200, 200, 200, 100});
    own.preMixWithBuffer(bg, c.x, c.y, nullptr);
    std::string mixed;
    for (int y = 0; y < 2; ++y) {
      // A mixed pixel comes out with alpha 255, while an unmixed one keeps its own alpha of 100.
      for (int x = 0; x < 2; ++x) mixed += At(own, x, y)[3] == 255 ? '#' : '.';
    }
    EXPECT_EQ(c.mixed, mixed) << c.x << "," << c.y;
  }
}

TEST(BlitPreMix, RefusesAMaskOfAnotherShape) {
  Host::ClearCapturedAsserts();
  CBlitBuffer bg = Make(kPixelFormatARGB8888, 2, 2, 0x80);
  CBlitBuffer own = Make(kPixelFormatARGB8888, 2, 2, 0x40);
  // The mask is 1x2 against a 2x2 buffer, so its width and pitch differ and the mix is refused
  // before any pixel changes.
  CBlitBuffer mask = Make(kPixelFormatARGB8888, 1, 2, 0xFF);
  own.preMixWithBuffer(bg, 0, 0, &mask);
  EXPECT_EQ(std::string(16, 0x40), Bytes(own));
  EXPECT_EQ(std::vector<std::string>{"The mask must be a kPixelFormatARGB8888 buffer of the same size and pitch\n"},
            Asserts());
}
