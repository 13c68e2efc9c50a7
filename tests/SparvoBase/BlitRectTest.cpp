// Filling rectangles: stored and blended colours of every format, clipping, and the reports.
#include <gtest/gtest.h>

#include <sstream>

#include "BlitTestSupport.h"

using namespace Plovix::Tessel;
using namespace blittest;

typedef std::vector<unsigned char> Px;

TEST(BlitRect, StoresAndBlendsInEveryPackedFormat) {
  for (const PackedCase& c : kPacked) {
    SCOPED_TRACE(c.format);
    for (int mode = 0; mode < 3; ++mode) {  // stored, blended, blend flag with alpha 255
      CBlitBuffer b = Make(c.format, 4, 3);
      FillPixels(b, c.before);
      const unsigned char a = mode == 2 ? 255 : 0x78;
      b.blitRect(tRect{1, 3, 0, 2}, 0x12, 0x34, 0x56, a, mode != 0);
      Px want = mode == 1 ? c.blended : c.stored;
      if (mode == 2 && c.format == kPixelFormatARGB4444) want = Word(0xF135);
      if (mode == 2 && c.format == kPixelFormatARGB8888) want[3] = 0xFF;
      for (auto xy : {std::make_pair(1, 0), std::make_pair(2, 1)}) EXPECT_EQ(want, At(b, xy.first, xy.second)) << mode;
      for (auto xy : {std::make_pair(0, 0), std::make_pair(3, 0), std::make_pair(1, 2)}) {
        EXPECT_EQ(c.before, At(b, xy.first, xy.second)) << mode;
      }
    }
  }
}

TEST(BlitRect, ExactStoredColours) {
  CBlitBuffer b4444 = Make(kPixelFormatARGB4444, 1, 1);
  b4444.blitRect(tRect{0, 1, 0, 1}, 0x12, 0x34, 0x56, 0x78, false);
  EXPECT_EQ(Word(0x7135), At(b4444, 0, 0));
  CBlitBuffer b565 = Make(kPixelFormatRGB565, 1, 1);
  b565.blitRect(tRect{0, 1, 0, 1}, 255, 128, 0, 0, false);
  EXPECT_EQ(Word(0xFC00), At(b565, 0, 0));
  // Black at alpha 32 over opaque white: k = (255 * 224) >> 8 = 223.
  CBlitBuffer white = Make(kPixelFormatARGB8888, 1, 1, 0xFF);
  white.blitRect(tRect{0, 1, 0, 1}, 0, 0, 0, 32, true);
  EXPECT_EQ((Px{222, 222, 222, 255}), At(white, 0, 0));
  // Alpha 0: the colour is scaled by the destination's alpha, which stays.
  CBlitBuffer half = Make(kPixelFormatARGB8888, 1, 1);
  FillPixels(half, {200, 100, 50, 128});
  half.blitRect(tRect{0, 1, 0, 1}, 9, 9, 9, 0, true);
  EXPECT_EQ((Px{100, 50, 25, 128}), At(half, 0, 0));
}

TEST(BlitRect, YuvFormulasGiveTheStudioValues) {
  struct Case {
    unsigned char r, g, b, y, u, v;
  } cases[] = {{255, 255, 255, 235, 128, 128},
               {0, 0, 0, 16, 128, 128},
               {255, 0, 0, 82, 90, 240},
               {0, 255, 0, 144, 54, 34},
               {0, 0, 255, 41, 240, 110}};
  for (const Case& c : cases) {
    CBlitBuffer b = Make(kPixelFormatYUV420, 2, 2);
    b.blitRect(tRect{0, 2, 0, 2}, c.r, c.g, c.b, 255, false);
    EXPECT_EQ(c.y, b.pixels[0]);
    EXPECT_EQ(c.y, b.pixels[b.pitch + 1]);
    EXPECT_EQ(c.u, b.pixels[b.pitch / 2]);            // U: right half of the upper rows
    EXPECT_EQ(c.v, b.pixels[b.pitch + b.pitch / 2]);  // V: right half of the lower rows
  }
}

namespace {
// A 4x4 YUV420 buffer: luma 100, U 50, V 200; returns the planes as texts for comparing.
CBlitBuffer Yuv() {
  CBlitBuffer b = Make(kPixelFormatYUV420, 4, 4);
  for (int y = 0; y < 4; ++y) {
    std::memset(b.pixels + y * 8, 100, 4);
    std::memset(b.pixels + y * 8 + 4, y < 2 ? 50 : 200, 4);
  }
  return b;
}
std::string Luma(const CBlitBuffer& b) {
  std::string s;
  for (int y = 0; y < 4; ++y) s.append(reinterpret_cast<const char*>(b.pixels + y * 8), 4);
  return s;
}
std::string Chroma(const CBlitBuffer& b, int plane) {  // 2x2 samples
  std::string s;
  for (int y = 0; y < 2; ++y) s.append(reinterpret_cast<const char*>(b.pixels + (plane * 2 + y) * 8 + 4), 2);
  return s;
}
}  // namespace

TEST(BlitRect, YuvFillsLumaRowsAndChromaBlocks) {
  // (0x12, 0x34, 0x56) is Y 55, U 148, V 111; blended at 0x78 over 100/50/200: 78, 95, 158.
  CBlitBuffer whole = Yuv();
  whole.blitRect(tRect{0, 4, 0, 4}, 0x12, 0x34, 0x56, 0x78, false);
  EXPECT_EQ(std::string(16, 55), Luma(whole));
  EXPECT_EQ(std::string(4, char(148)), Chroma(whole, 0));
  EXPECT_EQ(std::string(4, 111), Chroma(whole, 1));
  // An odd rectangle: luma rows 1-2, columns 1-2; chroma rows 0 to 0, (3 - 1) / 2 bytes from column 0.
  CBlitBuffer part = Yuv();
  part.blitRect(tRect{1, 3, 1, 3}, 0x12, 0x34, 0x56, 0x78, false);
  EXPECT_EQ(std::string("dddd") + "d77d" + "d77d" + "dddd", Luma(part));
  EXPECT_EQ(std::string("\x94") + "22" + "2", Chroma(part, 0));
  EXPECT_EQ(std::string("o") + "\xC8\xC8\xC8", Chroma(part, 1));
  CBlitBuffer blended = Yuv();
  blended.blitRect(tRect{0, 4, 0, 4}, 0x12, 0x34, 0x56, 0x78, true);
  EXPECT_EQ(std::string(16, 78), Luma(blended));
  EXPECT_EQ(std::string(4, 95), Chroma(blended, 0));
  EXPECT_EQ(std::string(4, char(158)), Chroma(blended, 1));
  // Blended chroma only from pixels with an even row and column: {1,2,1,2} has none.
  CBlitBuffer odd = Yuv();
  odd.blitRect(tRect{1, 2, 1, 2}, 0x12, 0x34, 0x56, 0x78, true);
  EXPECT_EQ(std::string(4, 50), Chroma(odd, 0));
  EXPECT_EQ(78, odd.pixels[8 + 1]);
}

TEST(BlitRect, ClipsToTheBuffer) {
  struct Case {
    tRect rect;
    const char* drawn;   // rows of a 4x4 buffer, '#' where filled
    const char* chroma;  // YUV420's 2x2 chroma blocks, row by row
  } cases[] = {
      {{2, 10, 1, 10},
       "...."
       "..##"
       "..##"
       "..##",
       ".#"
       ".#"},  // right and bottom beyond the edge
      {{1, 9, 0, 9},
       ".###"
       ".###"
       ".###"
       ".###",
       "#."
       "#."},  // chroma: (4 - 1) / 2 blocks from 0
      {{3, 3, 0, 4},
       "...."
       "...."
       "...."
       "....",
       ".."
       ".."},  // empty
      {{3, 1, 0, 4},
       "...."
       "...."
       "...."
       "....",
       ".."
       ".."},  // left beyond right
      {{0, 4, 2, 1},
       "...."
       "...."
       "...."
       "....",
       ".."
       ".."},
      {{-2, 2, -1, 1},
       "##.."
       "...."
       "...."
       "....",
       ".."
       ".."},  // a negative left or top starts at the edge
  };
  for (const Case& c : cases) {
    std::ostringstream where;
    where << c.rect.left << "," << c.rect.right << "," << c.rect.top << "," << c.rect.bottom;
    for (const PackedCase& f : kPacked) {
      CBlitBuffer b = Make(f.format, 4, 4);
      FillPixels(b, f.before);
      b.blitRect(c.rect, 0x12, 0x34, 0x56, 0x78, false);
      std::string drawn;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) drawn += At(b, x, y) == f.stored ? '#' : At(b, x, y) == f.before ? '.' : '?';
      }
      EXPECT_EQ(c.drawn, drawn) << "format " << f.format << ": " << where.str();
    }
    // YUV420 of every byte 100: the colour is Y 55, U 148, V 111.
    CBlitBuffer yuv = Make(kPixelFormatYUV420, 4, 4, 100);
    yuv.blitRect(c.rect, 0x12, 0x34, 0x56, 0x78, false);
    std::string luma, chroma;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const int v = yuv.pixels[y * yuv.pitch + x];
        luma += v == 55 ? '#' : v == 100 ? '.' : '?';
      }
    }
    for (int cy = 0; cy < 2; ++cy) {
      for (int cx = 0; cx < 2; ++cx) {
        const int u = yuv.pixels[yuv.pitch / 2 + cy * yuv.pitch + cx];
        const int v = yuv.pixels[(yuv.height / 2) * yuv.pitch + yuv.pitch / 2 + cy * yuv.pitch + cx];
        chroma += u == 148 && v == 111 ? '#' : u == 100 && v == 100 ? '.' : '?';
      }
    }
    EXPECT_EQ(c.drawn, luma) << "YUV420: " << where.str();
    EXPECT_EQ(c.chroma, chroma) << "YUV420: " << where.str();
  }
}

TEST(BlitRect, UnknownFormatIsReportedAndNothingDrawn) {
  Host::ClearCapturedAsserts();
  CBlitBuffer b = Make(kPixelFormatARGB8888, 2, 2);
  b.format = 7;
  b.blitRect(tRect{0, 2, 0, 2}, 1, 2, 3, 4, false);
  EXPECT_EQ(std::string(16, '\0'), Bytes(b));
  EXPECT_EQ(std::vector<std::string>{"Unsupported destination PixelFormat used 7"}, Asserts());
  // A worker called for the wrong format refuses as well.
  b.format = kPixelFormatRGB565;
  b.blitRectTo8888(tRect{0, 2, 0, 2}, 1, 2, 3, 4, false);
  EXPECT_EQ(std::string(16, '\0'), Bytes(b));
}
