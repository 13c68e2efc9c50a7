// Copying and blending from an ARGB8888 buffer: every format, mirroring, clipping, the plain
// copy between buffers of one format, and the reports.
#include <gtest/gtest.h>

#include "BlitTestSupport.h"

using namespace Plovix::Tessel;
using namespace blittest;

namespace {
typedef std::vector<unsigned char> Px;

CBlitBuffer Source(int w, int h, Px px) {
  CBlitBuffer s = Make(kPixelFormatARGB8888, w, h);
  FillPixels(s, px);
  return s;
}
}  // namespace

TEST(BlitCopy, StoresAndBlendsInEveryPackedFormat) {
  for (const PackedCase& c : kPacked) {
    SCOPED_TRACE(c.format);
    struct Mode {
      unsigned char alpha;
      bool blend;
      Px want;
    } modes[] = {{0x78, false, c.stored}, {0x78, true, c.blended}, {0, true, c.before}};
    for (const Mode& m : modes) {
      CBlitBuffer d = Make(c.format, 4, 3);
      FillPixels(d, c.before);
      d.blitFromBuffer(Source(2, 2, {0x56, 0x34, 0x12, m.alpha}), tRect{0, 2, 0, 2}, 1, 0, m.blend);
      EXPECT_EQ(m.want, At(d, 1, 0));
      EXPECT_EQ(m.want, At(d, 2, 1));
      EXPECT_EQ(c.before, At(d, 0, 0));
      EXPECT_EQ(c.before, At(d, 3, 1));
      EXPECT_EQ(c.before, At(d, 1, 2));
    }
    // Alpha 255 with blending stores the pixel as it is converted.
    CBlitBuffer d = Make(c.format, 1, 1);
    FillPixels(d, c.before);
    CBlitBuffer opaque = Source(1, 1, {0x56, 0x34, 0x12, 0xFF});
    d.blitFromBuffer(opaque, tRect{0, 1, 0, 1}, 0, 0, true);
    CBlitBuffer plain = Make(c.format, 1, 1);
    plain.blitFromBuffer(opaque, tRect{0, 1, 0, 1}, 0, 0, false);
    EXPECT_EQ(At(plain, 0, 0), At(d, 0, 0));
  }
}

TEST(BlitCopy, YuvTakesChromaFromEvenColumnsOnEvenRows) {
  // A 4x4 YUV420 destination of luma 100, U 50, V 200, and a source whose columns differ.
  auto yuv = [] {
    CBlitBuffer b = Make(kPixelFormatYUV420, 4, 4);
    for (int y = 0; y < 4; ++y) {
      std::memset(b.pixels + y * 8, 100, 4);
      std::memset(b.pixels + y * 8 + 4, y < 2 ? 50 : 200, 4);
    }
    return b;
  };
  CBlitBuffer src = Make(kPixelFormatARGB8888, 3, 2);
  FillPixels(src, {0x56, 0x34, 0x12, 0x78});           // Y 55, U 148, V 111
  std::memcpy(src.pixels + 4, "\xFF\xFF\xFF\x78", 4);  // column 1: white (Y 235, U 128, V 128)
  CBlitBuffer d = yuv();
  d.blitFromBuffer(src, tRect{0, 3, 0, 2}, 1, 1, false);  // rows 1-2, columns 1-3
  EXPECT_EQ(55, d.pixels[8 + 1]);
  EXPECT_EQ(235, d.pixels[8 + 2]);
  // Row 1 is odd: no chroma; row 2 is even: copy columns 0 and 2 (destination 1 and 3) give it.
  EXPECT_EQ(50, d.pixels[4]);
  EXPECT_EQ(148, d.pixels[8 + 4]);      // U sample (0, 1) from destination column 1
  EXPECT_EQ(148, d.pixels[8 + 5]);      // and (1, 1) from destination column 3
  EXPECT_EQ(111, d.pixels[3 * 8 + 4]);  // V
  CBlitBuffer b = yuv();
  b.blitFromBuffer(src, tRect{0, 1, 0, 1}, 0, 0, true);  // one pixel, alpha 0x78
  EXPECT_EQ(78, b.pixels[0]);
  EXPECT_EQ(95, b.pixels[4]);
  EXPECT_EQ(158, b.pixels[2 * 8 + 4]);
}

namespace {
// A 12x4 opaque source whose pixel (x, y) holds x and y in bits every format keeps: blue x << 4,
// green y << 6, red 0xF0 (so that no stored pixel is all zero).
CBlitBuffer Numbered() {
  CBlitBuffer s = Make(kPixelFormatARGB8888, 12, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 12; ++x) {
      unsigned char* p = s.pixels + y * s.pitch + 4 * x;
      p[0] = static_cast<unsigned char>(x << 4);
      p[1] = static_cast<unsigned char>(y << 6);
      p[2] = 0xF0;
      p[3] = 255;
    }
  }
  return s;
}
// An ARGB8888 pixel (B, G, R, A) as stored in a format; YUV420 gives its luma.
Px Stored(int format, const unsigned char* s) {
  const int b = s[0], g = s[1], r = s[2], a = s[3];
  switch (format) {
    case kPixelFormatARGB4444:
      return {static_cast<unsigned char>((g & 0xF0) | (b >> 4)), static_cast<unsigned char>((a & 0xF0) | (r >> 4))};
    case kPixelFormatRGB565: return Word((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case kPixelFormatRGB888: return {s[0], s[1], s[2]};
    case kPixelFormatYUV420: return {static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16)};
    default: return Px(s, s + 4);
  }
}
// Where each destination pixel came from: "x,y" per pixel, "-" where nothing was drawn (all
// zero), "?" for a pixel no source pixel gives.
std::string Origins(const CBlitBuffer& d, const CBlitBuffer& src) {
  std::string out;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      Px p = d.format == kPixelFormatYUV420 ? Px{d.pixels[y * d.pitch + x]} : At(d, x, y);
      std::string origin = p == Px(p.size(), 0) ? "-" : "?";
      for (int sy = 0; sy < src.height && origin == "?"; ++sy) {
        for (int sx = 0; sx < src.width; ++sx) {
          if (Stored(d.format, src.pixels + sy * src.pitch + 4 * sx) != p) continue;
          origin = std::to_string(sx) + "," + std::to_string(sy);
        }
      }
      out += origin + (x + 1 < d.width ? " " : "|");
    }
  }
  return out;
}
}  // namespace

TEST(BlitCopy, MirrorsAndClips) {
  struct Case {
    tRect rect;
    long x, y;
    int w, h;  // destination size
    const char* origins;
  } cases[] = {
      // right below left: source columns 9 down to 0 of rows 0 to 3 (first row shown fully)
      {{10, 0, 0, 1}, 0, 0, 10, 1, "9,0 8,0 7,0 6,0 5,0 4,0 3,0 2,0 1,0 0,0|"},
      {{0, 2, 4, 0}, 0, 0, 2, 4, "0,3 1,3|0,2 1,2|0,1 1,1|0,0 1,0|"},  // bottom below top
      {{3, 0, 3, 1}, 0, 0, 3, 2, "2,2 1,2 0,2|2,1 1,1 0,1|"},          // both
      {{0, 3, 0, 2}, -5, -1, 4, 2, "0,0 1,0 2,0 -|0,1 1,1 2,1 -|"},    // moved to the edge, not cut
      {{0, 3, 0, 2}, 2, 1, 4, 2, "- - - -|- - 0,0 1,0|"},              // cut by the destination
      {{3, 0, 2, 0}, 1, 1, 3, 2, "- - -|- 2,1 1,1|"},                  // mirrored and cut
      {{10, 20, 2, 9}, 0, 0, 3, 2, "10,2 11,2 -|10,3 11,3 -|"},        // clamped to the source
      {{20, 10, 9, 2}, 0, 0, 3, 2, "11,3 10,3 -|11,2 10,2 -|"},        // mirrored and clamped
      {{-3, 2, -1, 1}, 0, 0, 3, 1, "0,0 1,0 -|"},
      {{0, 3, 0, 2}, 4, 0, 4, 2, "- - - -|- - - -|"},
  };
  const CBlitBuffer src = Numbered();
  const int formats[] = {kPixelFormatARGB4444, kPixelFormatRGB565, kPixelFormatARGB8888, kPixelFormatRGB888,
                         kPixelFormatYUV420};
  for (int format : formats) {
    for (const Case& c : cases) {
      CBlitBuffer d = Make(format, c.w, c.h);
      d.blitFromBuffer(src, c.rect, c.x, c.y, false);
      EXPECT_EQ(c.origins, Origins(d, src)) << "format " << format << ": " << c.rect.left << "," << c.rect.right << ","
                                            << c.rect.top << "," << c.rect.bottom << " at " << c.x << "," << c.y;
    }
  }
  // A mirrored YUV420 copy takes chroma from its even copy columns: source columns 9, 7, 5.
  CBlitBuffer yuv = Make(kPixelFormatYUV420, 6, 2);
  yuv.blitFromBuffer(src, tRect{10, 4, 1, 3}, 0, 0, false);
  for (int cx = 0; cx < 3; ++cx) {
    const unsigned char* s = src.pixels + 1 * src.pitch + 4 * (9 - 2 * cx);  // destination row 0 is source row 1
    const int b = s[0], g = s[1], r = s[2];
    EXPECT_EQ(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128, yuv.pixels[yuv.pitch / 2 + cx]) << cx;
    EXPECT_EQ(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128, yuv.pixels[yuv.pitch + yuv.pitch / 2 + cx]) << cx;
  }
}

TEST(BlitCopy, SameFormatWholeBufferIsAPlainCopy) {
  Host::ClearCapturedAsserts();
  CBlitBuffer src = Make(kPixelFormatRGB565, 3, 2, 0x5A);
  CBlitBuffer dst = Make(kPixelFormatRGB565, 3, 2);
  dst.blitFromBuffer(src, tRect{0, 3, 0, 2}, 0, 0, false);
  EXPECT_EQ(Bytes(src), Bytes(dst));
  EXPECT_TRUE(Asserts().empty());
  // Any other use of a non-ARGB8888 source is refused.
  struct Case {
    tRect rect;
    long x;
    bool blend;
  } refused[] = {{{0, 3, 0, 2}, 0, true}, {{0, 2, 0, 2}, 0, false}, {{0, 3, 0, 2}, 1, false}};
  for (const Case& c : refused) {
    CBlitBuffer d = Make(kPixelFormatRGB565, 3, 2);
    d.blitFromBuffer(src, c.rect, c.x, 0, c.blend);
    EXPECT_EQ(std::string(12, '\0'), Bytes(d));
  }
  EXPECT_EQ(std::vector<std::string>(3,
                                     "BlitBuffer does not support blitting FROM a source buffer that isn't "
                                     "kPixelFormatARGB8888"),
            Asserts());
  // A plain copy needs the same geometry, or it would read or write past a buffer.
  Host::ClearCapturedAsserts();
  CBlitBuffer wide = Make(kPixelFormatRGB565, 5, 2, 0x5A);
  CBlitBuffer narrow = Make(kPixelFormatRGB565, 3, 2);
  wide.width = 3;  // same width as the destination, but a longer pitch
  narrow.blitFromBuffer(wide, tRect{0, 3, 0, 2}, 0, 0, false);
  EXPECT_EQ(std::string(12, '\0'), Bytes(narrow));
  EXPECT_EQ(std::vector<std::string>{"A plain copy needs buffers of the same width, height and pitch\n"}, Asserts());
}

TEST(BlitCopy, UnknownDestinationIsLoggedAndReported) {
  Host::ClearCapturedAsserts();
  Host::ClearCapturedDebug();
  CBlitBuffer d = Make(kPixelFormatARGB8888, 2, 1);
  d.format = 6;
  d.blitFromBuffer(Source(2, 1, {1, 2, 3, 255}), tRect{0, 2, 0, 1}, 0, 0, false);
  EXPECT_EQ(std::string(8, '\0'), Bytes(d));
  EXPECT_EQ(std::vector<std::string>{"Unsupported destination PixelFormat used 6"}, Asserts());
  bool logged = false;
  for (const auto& line : Host::CapturedDebug()) {
    logged |=
        line.text == "Unsupported destination PixelFormat used 6" && line.level == kDbgLvlNoteable && line.module == 0;
  }
  EXPECT_TRUE(logged);
}

// Whole rows go through vector kernels; each pixel must equal the one-pixel result.
TEST(BlitCopy, WideRowsMatchPixelByPixel) {
  const int w = 37, h = 3;  // not a multiple of the vector width
  std::vector<unsigned char> noise(w * h * 8);
  unsigned seed = 5;
  for (auto& byte : noise) byte = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
  CBlitBuffer src = Make(kPixelFormatARGB8888, w, h), dst = Make(kPixelFormatARGB8888, w, h);
  std::memcpy(src.pixels, noise.data(), w * h * 4);
  std::memcpy(dst.pixels, noise.data() + w * h * 4, w * h * 4);
  for (int i = 0; i < w * h; i += 3) src.pixels[4 * i + 3] = i % 2 ? 0 : 255;  // the two shortcuts
  for (int i = 0; i < 8; ++i) src.pixels[4 * i + 3] = 0;                       // a group wholly transparent
  for (int i = 8; i < 16; ++i) src.pixels[4 * i + 3] = 255;                    // and one wholly opaque
  CBlitBuffer whole;
  whole.createFromBuffer(dst);
  whole.blitFromBuffer(src, tRect{0, w, 0, h}, 0, 0, true);
  CBlitBuffer fill;
  fill.createFromBuffer(dst);
  fill.blitRect(tRect{0, w, 0, h}, 0x12, 0x9A, 0xF0, 0x63, true);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      CBlitBuffer one = Make(kPixelFormatARGB8888, 1, 1);
      std::memcpy(one.pixels, dst.pixels + y * dst.pitch + 4 * x, 4);
      CBlitBuffer pixelFill;
      pixelFill.createFromBuffer(one);
      one.blitFromBuffer(src,
                         tRect{static_cast<int16_t>(x), static_cast<int16_t>(x + 1), static_cast<int16_t>(y),
                               static_cast<int16_t>(y + 1)},
                         0, 0, true);
      pixelFill.blitRect(tRect{0, 1, 0, 1}, 0x12, 0x9A, 0xF0, 0x63, true);
      ASSERT_EQ(At(one, 0, 0), At(whole, x, y)) << x << "," << y;
      ASSERT_EQ(At(pixelFill, 0, 0), At(fill, x, y)) << x << "," << y;
    }
  }
  // The RGB565 fill's rows too.
  CBlitBuffer wide565 = Make(kPixelFormatRGB565, w, h);
  std::memcpy(wide565.pixels, noise.data(), w * h * 2);
  CBlitBuffer plain565;
  plain565.createFromBuffer(wide565);
  wide565.blitRect(tRect{0, w, 0, h}, 0x12, 0x9A, 0xF0, 0x63, true);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      CBlitBuffer one = Make(kPixelFormatRGB565, 1, 1);
      std::memcpy(one.pixels, plain565.pixels + y * plain565.pitch + 2 * x, 2);
      one.blitRect(tRect{0, 1, 0, 1}, 0x12, 0x9A, 0xF0, 0x63, true);
      ASSERT_EQ(At(one, 0, 0), At(wide565, x, y)) << x << "," << y;
    }
  }
}
