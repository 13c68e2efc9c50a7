// YUV to RGB: the table against the arithmetic for every sample triple, the fast rows against
// single pixels, the 16-bit formats, blits before a picture and outside it, whole pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <velvik/Decompress.h>
#include "CodeTables.h"
#include "ColorConvert.h"
#include "ColorRows.h"
#include "DecompressContext.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

// The conversion as arithmetic, one pixel: 0xFFRRGGBB.
uint32_t Formula(int y, int u, int v) {
  // Y is clamped to 16..235 and stretched to 0..255 in 8.8 fixed point. Y 16 gives (4768 - 4767)
  // >> 8 = 0, and Y 235 gives 65263 >> 8 = 254, which is why the white cases below expect 0xFE
  // rather than 0xFF.
  const int yp = (298 * std::clamp(y, 16, 235) - 4767) >> 8;
  // Chroma is centred on 128 and clamped to ±112, so any U or V below 16 or above 240 converts
  // like 16 or 240.
  const int cu = std::clamp(u - 128, -112, 112), cv = std::clamp(v - 128, -112, 112);
  const int r = yp + ((409 * cv + 128) >> 8);
  // These right shifts act on negative values, so they round toward minus infinity. For Y 128, U
  // 128, V 255: yp is 33377 >> 8 = 130, cv clamps to 112, and green is 130 + 0 + (-23168 >> 8 =
  // -91) = 39 (0x27). Red overflows to 309 and clamps to 255, and blue stays 130, which gives the
  // 0xFFFF2782 expected below.
  const int g = yp + ((-100 * cu + 128) >> 8) + ((-208 * cv + 128) >> 8);
  const int b = yp + ((516 * cu) >> 8);
  // Each channel is clamped separately, and alpha is always 0xFF.
  return 0xFF000000u | std::clamp(r, 0, 255) << 16 | std::clamp(g, 0, 255) << 8 | std::clamp(b, 0, 255);
}

// The allocator is declared before the converter so that it already exists when OpenColorConverter
// uses it. The destructor body closes the converter before the allocator member is destroyed.
struct Table {
  CountingAllocator allocator;
  ColorConverter_t* t = OpenColorConverter(&allocator);
  ~Table() { CloseColorConverter(t); }
};

TEST(ColorTest, KnownColours) {
  Table table;
  const struct {
    int y, u, v;
    uint32_t pixel;
  } cases[] = {{235, 128, 128, 0xFFFEFEFE}, {16, 128, 128, 0xFF000000}, {0, 128, 128, 0xFF000000},
               {128, 128, 255, 0xFFFF2782}, {81, 90, 240, 0xFFFE0000},  {255, 128, 128, 0xFFFEFEFE}};
  for (const auto& c : cases) {
    // Each case is checked against both the converter's table and the arithmetic, so the expected
    // constants also confirm that Formula is right.
    EXPECT_EQ(c.pixel, ConvertPixel(table.t, c.y, c.u, c.v)) << c.y << " " << c.u << " " << c.v;
    EXPECT_EQ(c.pixel, Formula(c.y, c.u, c.v));
  }
}

// Every (Y, U, V) through the table and through the sixteen-pixel rows.
TEST(ColorTest, TableAndRowsEqualTheArithmeticForEverySample) {
  Table table;
  // There are 128 chroma samples for 256 luma samples because the row converter takes one U and
  // one V per pair of pixels.
  unsigned char y[256], u[128], v[128];
  for (int i = 0; i < 256; ++i) y[i] = static_cast<unsigned char>(i);
  uint32_t row[256];
  // Each of the 65536 (U, V) pairs is converted over all 256 Y values in one row, so together the
  // loops cover every sample triple.
  for (int cu = 0; cu < 256; ++cu) {
    std::fill(u, u + 128, static_cast<unsigned char>(cu));
    for (int cv = 0; cv < 256; ++cv) {
      std::fill(v, v + 128, static_cast<unsigned char>(cv));
      ConvertCharYUV12ToRGBASpan(table.t, y, u, v, 0, 256, row);
      for (int i = 0; i < 256; ++i) {
        const uint32_t expect = Formula(i, cu, cv);
        ASSERT_EQ(expect, row[i]) << i << " " << cu << " " << cv;
        ASSERT_EQ(expect, ConvertPixel(table.t, i, cu, cv));
      }
    }
  }
}

// The whole-picture paths, portable and fastest, against the arithmetic: odd and even sizes,
// both orientations, rows that are not whole words apart, and planes and images that end at
// their last sample (AddressSanitizer sees any access past them).
TEST(ColorTest, WholePicturePathsEqualTheArithmetic) {
  Table table;
  std::mt19937 random(3);
  // The widths straddle 32 and 64 so that both the wide inner loops and their leftovers run. Odd
  // widths end on a pixel that uses only half of a chroma pair.
  for (int width : {1, 2, 3, 31, 32, 33, 63, 64, 65, 97, 352}) {
    for (int height : {1, 2, 3, 6}) {
      // The extra 5 and 3 bytes keep the source rows away from any natural alignment.
      const int lumaStride = width + 5, chromaStride = (width + 1) / 2 + 3;
      // Each plane is sized to end at the last sample of its last row. For example, width 3 and
      // height 3 give lumaStride 8, so Y has 8 * 2 + 3 = 19 bytes, and U and V have 5 * 1 + 2 = 7
      // bytes each.
      std::vector<unsigned char> y(lumaStride * (height - 1) + width);
      std::vector<unsigned char> u(chromaStride * ((height - 1) / 2) + (width + 1) / 2), v(u.size());
      for (auto* plane : {&y, &u, &v})
        for (unsigned char& sample : *plane) sample = static_cast<unsigned char>(random());
      for (ColorPath path : {kColorPathTable, kColorPathFastest}) {
        // A stride of width * 4 + 6 is not a multiple of 4, so rows do not start on 32-bit
        // boundaries.
        for (int stride : {width * 4, width * 4 + 6}) {
          for (bool bottomUp : {false, true}) {
            std::vector<unsigned char> image(static_cast<size_t>(stride) * (height - 1) + width * 4);
            // For bottom-up output the first row written is the last row of the buffer, and the
            // stride passed is negative.
            unsigned char* first = image.data() + (bottomUp ? stride * (height - 1) : 0);
            ConvertCharYUV12ToBGRA(table.t, y.data(), u.data(), v.data(), lumaStride, chromaStride, width, height,
                                   first, bottomUp ? -stride : stride, path);
            for (int py = 0; py < height; ++py) {
              for (int px = 0; px < width; ++px) {
                uint32_t pixel;
                // memcpy reads the pixel because the unaligned strides rule out a direct uint32_t
                // load.
                std::memcpy(&pixel, first + (bottomUp ? -stride : stride) * py + 4 * px, 4);
                // Both coordinates are halved because each chroma sample covers a 2 x 2 block of
                // luma.
                const int c = (py / 2) * chromaStride + px / 2;
                ASSERT_EQ(Formula(y[py * lumaStride + px], u[c], v[c]), pixel)
                    << "path " << path << " " << width << "x" << height << " stride " << stride << " at " << px << ","
                    << py << (bottomUp ? " bottom-up" : "");
              }
            }
          }
        }
      }
    }
  }
}

TEST(ColorTest, SixteenBitFormatsKeepTheirFixedBits) {
  CountingAllocator allocator;
  void* context = DecompressOpen(16, 16, &allocator);
  auto tags = ReadFlvVideoTags(FixturePath("size4_128x96.flv"));
  DecompressClose(context);
  context = DecompressOpen(128, 96, &allocator);
  // The first byte of an FLV video tag is skipped, and the frame is decoded with no output image,
  // so the picture stays in the context for the blits below.
  ASSERT_EQ(0, DecompressFrame(context, tags[0].data() + 1, tags[0].size() - 1, nullptr));
  for (int y = 0; y < 96; y += 5) {
    uint16_t f4[128], f5[128], f6[128];
    uint32_t p32[128];
    BlitYUVto16(context, 0, y, 128, f4, kPixelFormat1555);
    BlitYUVto16(context, 0, y, 128, f5, kPixelFormat5515);
    BlitYUVto16(context, 0, y, 128, f6, kPixelFormat4444);
    BlitYUVto32(context, 0, y, 128, p32);
    for (int x = 0; x < 128; ++x) {
      const uint32_t r = (p32[x] >> 16) & 0xFF, g = (p32[x] >> 8) & 0xFF, b = p32[x] & 0xFF;
      // In 1555 each channel keeps its top 5 bits at shifts 10, 5 and 0, and bit 15 stays 0. For
      // example, r 0xFF, g 0x80, b 0x08 gives 0x7E01.
      EXPECT_EQ((r >> 3) << 10 | (g >> 3) << 5 | b >> 3, f4[x]);
      // In 5515 green moves up to bit 6, which leaves bit 5 always 0.
      EXPECT_EQ((r >> 3) << 11 | (g >> 3) << 6 | b >> 3, f5[x]);
      // In 4444 each channel keeps its top nibble, and the top nibble is always 0xF.
      EXPECT_EQ(0xF000u | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4, f6[x]);
    }
  }
  DecompressClose(context);
}

// Spans equal single pixels at every start parity and length, in 32 and 16 bits; pixels outside
// the picture are never read and come out as 0.
TEST(ColorTest, SpansEqualSinglePixelsAndStayInsideThePicture) {
  CountingAllocator allocator;
  auto tags = ReadFlvVideoTags(FixturePath("size0_100x60.flv"));
  void* context = DecompressOpen(100, 60, &allocator);
  ASSERT_EQ(0, DecompressFrame(context, tags[0].data() + 1, tags[0].size() - 1, nullptr));
  const EPixelFormat formats[] = {kPixelFormat1555, kPixelFormat5515, kPixelFormat4444};
  for (int y : {0, 1, 31, 59}) {
    // Spans start up to 3 pixels left of the picture. With count 100 they also run past its right
    // edge at x 100.
    for (int x0 = -3; x0 < 6; ++x0) {
      for (int count : {1, 2, 3, 16, 17, 33, 100}) {
        // The buffers are pre-filled with 7 so that any entry a blit leaves untouched shows up as
        // a mismatch.
        std::vector<uint32_t> span(count, 7);
        BlitYUVto32(context, x0, y, count, span.data());
        for (int i = 0; i < count; ++i) {
          uint32_t single = 7;
          BlitYUVto32Single(context, x0 + i, y, &single);
          ASSERT_EQ(single, span[i]) << x0 << " " << count << " " << i;
          // Pixels outside the picture come out as 0, not as the opaque black given before any
          // picture is decoded.
          if (x0 + i < 0 || x0 + i >= 100) { ASSERT_EQ(0u, span[i]); }
        }
        for (EPixelFormat f : formats) {
          std::vector<uint16_t> span16(count, 7);
          BlitYUVto16(context, x0, y, count, span16.data(), f);
          for (int i = 0; i < count; ++i) {
            uint16_t single = 7;
            BlitYUVto16Single(context, x0 + i, y, &single, f);
            ASSERT_EQ(single, span16[i]);
          }
        }
      }
    }
  }
  uint32_t outside[4] = {7, 7, 7, 7};
  // Row 60 lies one past the last row of this 60-row picture, and row -1 lies above the first.
  BlitYUVto32(context, 0, 60, 4, outside);
  BlitYUVto32(context, 0, -1, 2, outside + 2);
  for (uint32_t p : outside) EXPECT_EQ(0u, p);
  DecompressClose(context);
}

TEST(ColorTest, BlitsBeforeAnyPictureGiveBlack) {
  CountingAllocator allocator;
  void* context = DecompressOpen(16, 16, &allocator);
  uint32_t p32[3] = {1, 2, 3}, single = 5;
  uint16_t p16[3] = {1, 2, 3}, single16 = 5;
  BlitYUVto32(context, 0, 0, 3, p32);
  BlitYUVto32Single(context, 1, 1, &single);
  BlitYUVto16(context, 0, 0, 3, p16, kPixelFormat4444);
  BlitYUVto16Single(context, 1, 1, &single16, kPixelFormat4444);
  // Before any picture, 32-bit blits give opaque black. The 16-bit blits give 0, so even the fixed
  // alpha nibble of 4444 is absent.
  for (uint32_t p : p32) EXPECT_EQ(0xFF000000u, p);
  EXPECT_EQ(0xFF000000u, single);
  for (uint16_t p : p16) EXPECT_EQ(0u, p);
  EXPECT_EQ(0u, single16);
  VKImage_t image = {3, 16, 16, 0, 64, p32};
  EXPECT_EQ(0, CreateBGRAFromYUV(context, &image));
  EXPECT_EQ(0xFF000000u, p32[0]);
  image.mFormat = 2;
  // Changing the image format from 3 to 2 makes the conversion refuse with 50.
  EXPECT_EQ(50, CreateBGRAFromYUV(context, &image));
  // A null context returns 0 from the blit.
  EXPECT_EQ(0, BlitYUVto32(nullptr, 0, 0, 3, p32));
  DecompressClose(context);
}

// A 15 x 15 picture into top-down and bottom-up images: every pixel, the bottom-right one too,
// equals its single-pixel blit; bottom-up puts row 0 last. An image smaller than the picture
// is written only within itself.
TEST(ColorTest, WholePicturesTopDownAndBottomUp) {
  BitWriter w;
  // One intra macroblock covers the whole 15 x 15 picture: a size-code-0 header, the first MCBPC
  // and CBPY codes, then six 8-bit DC values and no coefficients.
  PutHeader(w, SizedHeader(0, 15, 15));
  w.PutCode(kMcbpcIntraCodes, 0);
  w.PutCode(kCbpyCodes, 0);
  for (int dc : {40, 90, 140, 230, 60, 200}) w.Put(dc, 8);
  std::vector<unsigned char> bytes = w.Bytes();
  CountingAllocator allocator;
  void* context = DecompressOpen(15, 15, &allocator);
  // A 16-pixel stride leaves one spare column per row. The value 1 marks entries the decoder must
  // not write.
  std::vector<uint32_t> top(15 * 16, 1), bottom(15 * 16, 1);
  VKImage_t topImage = {3, 15, 15, 0, 16 * 4, top.data()};
  ASSERT_EQ(0, DecompressFrame(context, bytes.data(), bytes.size(), &topImage));
  VKImage_t bottomImage = {3, 15, 15, 1, 16 * 4, bottom.data()};
  EXPECT_EQ(0, CreateBGRAFromYUV(context, &bottomImage));
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 15; ++x) {
      uint32_t single;
      BlitYUVto32Single(context, x, y, &single);
      ASSERT_EQ(single, top[y * 16 + x]) << x << " " << y;
      // Bottom-up output places picture row y at buffer row 14 - y.
      ASSERT_EQ(single, bottom[(14 - y) * 16 + x]);
    }
    EXPECT_EQ(1u, top[y * 16 + 15]);  // the stride's spare column is untouched
  }
  // The DC values differ, so the first and last pixels differ, and a shifted or flipped copy would
  // fail the checks above.
  EXPECT_NE(top[14 * 16 + 14], top[0]);

  // A 4 x 4 image with a 16-byte stride is followed by one guard entry, which must keep its 9.
  std::vector<uint32_t> small(4 * 4 + 1, 9);
  VKImage_t smallImage = {3, 4, 4, 0, 16, small.data()};
  EXPECT_EQ(0, CreateBGRAFromYUV(context, &smallImage));
  EXPECT_EQ(top[0], small[0]);
  EXPECT_EQ(9u, small[16]);
  DecompressClose(context);
  EXPECT_EQ(0u, allocator.Live());
}

}  // namespace
