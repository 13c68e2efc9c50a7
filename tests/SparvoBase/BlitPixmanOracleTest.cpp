// Packing ARGB8888 into the 16- and 24-bit formats against pixman's SRC composite, which
// truncates the channels as the blit buffer does (checked on values where rounding differs).
#include <gtest/gtest.h>

#include <pixman.h>
#include <random>

#include "BlitTestSupport.h"

using namespace Plovix::Tessel;
using namespace blittest;

TEST(BlitPixmanOracle, PackingMatchesPixman) {
  const int w = 64, h = 8;
  CBlitBuffer src = Make(kPixelFormatARGB8888, w, h);
  std::mt19937 rng(11);
  for (int i = 0; i < w * h * 4; ++i) src.pixels[i] = static_cast<unsigned char>(rng());
  // Channels just below a rounding step: truncation gives the lower level.
  std::memcpy(src.pixels, "\x07\x03\x0F\xFF", 4);
  struct Case {
    int format;
    pixman_format_code_t pixman;
  } cases[] = {{kPixelFormatRGB565, PIXMAN_r5g6b5},
               {kPixelFormatARGB4444, PIXMAN_a4r4g4b4},
               {kPixelFormatRGB888, PIXMAN_r8g8b8}};
  pixman_image_t* ps =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t*>(src.pixels), src.pitch);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CBlitBuffer ours = Make(c.format, w, h);
    ours.blitFromBuffer(src, tRect{0, w, 0, h}, 0, 0, false);
    // pixman wants rows of whole 32-bit words.
    const int stride = (w * BytesPerPixel(c.format) + 3) / 4 * 4;
    std::vector<uint32_t> bits(stride / 4 * h);
    pixman_image_t* pd = pixman_image_create_bits(c.pixman, w, h, bits.data(), stride);
    pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(pd);
    const auto* theirs = reinterpret_cast<const unsigned char*>(bits.data());
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(0, std::memcmp(ours.pixels + y * ours.pitch, theirs + y * stride, ours.pitch)) << "row " << y;
    }
    if (c.format == kPixelFormatRGB565) {
      EXPECT_EQ(Word(0x0800), At(ours, 0, 0));  // 0x0F >> 3, 0x03 >> 2, 0x07 >> 3
    }
  }
  pixman_image_unref(ps);
}
