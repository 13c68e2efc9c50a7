// Fills, blits, CanBlit, bitmaps from the player's memory and the frame buffer, through the
// player's tables; opaque fills and integer-scale copies against pixman exactly.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "FlashKobi/Host/FlashKobiControl.h"
#include "SIPlayerGraphics.h"
#include "TestPlayer.h"

namespace {
// Each test gets a freshly started TestPlayer, and t() is its blit table.
class BlitEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mPlayer.Start()); }
  const SI_2DHWBlitFncs& t() { return mPlayer.mTables.blit; }
  MM_Object* movie() { return &mPlayer.mMovie; }
  TestPlayer mPlayer;
};

// The colour bytes go in blue, green, red, alpha order. A 32-bit pixel read as a word on a
// little-endian host is therefore 0xAARRGGBB: r 1, g 2, b 3, a 255 gives 0xFF010203.
FI_FillOp Fill(int l, int r, int top, int bottom, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, void* pixels,
               int stride, int format, int blend) {
  return FI_FillOp{static_cast<int16_t>(l),
                   static_cast<int16_t>(r),
                   static_cast<int16_t>(top),
                   static_cast<int16_t>(bottom),
                   {blue, green, red, alpha},
                   static_cast<unsigned char*>(pixels),
                   stride,
                   format,
                   blend};
}

// Source position and steps are 16.16 fixed point: 0x10000 is one pixel, and start << 16 starts at
// pixel start.
FI_BlitOp Blit(void* src, int srcStride, int32_t sx, int32_t sy, int32_t stepX, int32_t stepY, void* dst, int dx,
               int dy, int dstStride, int w, int h, const FI_BlitColorTransform* transform = nullptr) {
  return FI_BlitOp{0,
                   static_cast<unsigned char*>(src),
                   srcStride,
                   sx,
                   sy,
                   stepX,
                   stepY,
                   1,
                   1,
                   static_cast<unsigned char*>(dst),
                   dx,
                   dy,
                   dstStride,
                   static_cast<int16_t>(w),
                   static_cast<int16_t>(h),
                   transform};
}
}  // namespace

// Each fill covers pixel 1 alone, since l 1 and r 2 and the right edge is exclusive. pixels[0]
// shows nothing left of l is touched. In the first row, red 128 over 255 at alpha 128 gives 128 +
// 127 = 255, and green 0 + 127 = 0x7F. In the second row, 255 + 127 = 382 keeps its low byte,
// 0x7E.
TEST_F(BlitEntriesTest, FillCases) {
  const struct {
    const char* what;
    uint32_t below;
    uint8_t r, g, b, a;
    int blend;
    uint32_t expected;
  } rows[] = {
      {"blend over white", 0xFFFFFFFF, 128, 0, 0, 128, 1, 0xFFFF7F7F},
      {"a channel above its alpha wraps", 0xFFFFFFFF, 255, 0, 0, 128, 1, 0xFF7E7F7F},
      {"opaque alpha does not blend", 0x00000000, 1, 2, 3, 255, 1, 0xFF010203},
      {"without the blend flag the word is written", 0xFFFFFFFF, 10, 20, 30, 40, 0, 0x280A141E},
      {"alpha 0 keeps what lies below", 0x80402010, 0, 0, 0, 0, 1, 0x80402010},
  };
  for (const auto& row : rows) {
    uint32_t pixels[2] = {row.below, row.below};
    FI_FillOp op = Fill(1, 2, 0, 1, row.r, row.g, row.b, row.a, pixels, 8, kFI_Fill32, row.blend);
    EXPECT_EQ(0, t().Fill(movie(), &op)) << row.what;
    EXPECT_EQ(row.expected, pixels[1]) << row.what;
    EXPECT_EQ(row.below, pixels[0]) << row.what;
  }
  // Left equal to right, top equal to bottom, a zero stride and left past right all return 0 and
  // leave the pixel alone. An unknown format (5) or a null op returns 1.
  uint32_t pixel = 0x11111111;
  FI_FillOp empty = Fill(3, 3, 0, 1, 1, 1, 1, 255, &pixel, 4, kFI_Fill32, 0);
  EXPECT_EQ(0, t().Fill(movie(), &empty));
  empty = Fill(0, 1, 2, 2, 1, 1, 1, 255, &pixel, 4, kFI_Fill32, 0);
  EXPECT_EQ(0, t().Fill(movie(), &empty));
  empty = Fill(0, 1, 0, 1, 1, 1, 1, 255, &pixel, 0, kFI_Fill32, 0);
  EXPECT_EQ(0, t().Fill(movie(), &empty));
  empty = Fill(1, 0, 0, 1, 1, 1, 1, 255, &pixel, 4, kFI_Fill32, 0);
  EXPECT_EQ(0, t().Fill(movie(), &empty));
  EXPECT_EQ(0x11111111u, pixel);
  FI_FillOp other = Fill(0, 1, 0, 1, 1, 1, 1, 255, &pixel, 4, 5, 0);
  EXPECT_EQ(1, t().Fill(movie(), &other));
  EXPECT_EQ(0x11111111u, pixel);
  EXPECT_EQ(1, t().Fill(movie(), nullptr));
}

// 5-6-5 pixels are widened to 8 bits, blended like the 32-bit ones and packed again.
TEST_F(BlitEntriesTest, SixteenBitFillsPackAndBlend) {
  // The opaque fill packs 0x80, 0x40, 0x20 as 0x80 >> 3 = 16 in the top five bits, 0x40 >> 2 = 16
  // in the middle six and 0x20 >> 3 = 4, giving 0x8204.
  uint16_t pixels[3] = {0xFFFF, 0xFFFF, 0x0000};
  FI_FillOp opaque = Fill(0, 1, 0, 1, 0x80, 0x40, 0x20, 255, pixels, 6, kFI_Fill565, 1);
  EXPECT_EQ(0, t().Fill(movie(), &opaque));
  EXPECT_EQ(0x8204, pixels[0]);
  FI_FillOp blended = Fill(1, 3, 0, 1, 128, 0, 0, 128, pixels, 6, kFI_Fill565, 1);
  EXPECT_EQ(0, t().Fill(movie(), &blended));
  // White: R 128 + 127 = 255 (31 in 5 bits), G and B 127 (31 in 6 bits, 15 in 5).
  EXPECT_EQ((31 << 11) | (31 << 5) | 15, pixels[1]);
  // Black: R 128 (16), G and B 0.
  EXPECT_EQ(16 << 11, pixels[2]);
}

// Rows start at top x stride and step by the stride, each rounded down to whole pixels.
TEST_F(BlitEntriesTest, FillRowsFollowTheStrideRoundedToPixels) {
  std::vector<uint32_t> pixels(40, 0);
  // The stride is 35 bytes, rounded down to 8 pixels. Row 1 starts at pixel 8, so l 1 to r 3 fills
  // 9 and 10, and row 2 fills 17 and 18. The colour is blue 0xFF, opaque: 0xFF0000FF.
  FI_FillOp op = Fill(1, 3, 1, 3, 0, 0, 0xFF, 255, pixels.data(), 4 * 8 + 3, kFI_Fill32, 0);
  EXPECT_EQ(0, t().Fill(movie(), &op));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const bool inside = (i == 9 || i == 10 || i == 17 || i == 18);
    EXPECT_EQ(inside ? 0xFF0000FFu : 0u, pixels[i]) << i;
  }
}

TEST_F(BlitEntriesTest, OpaqueFillsMatchPixman) {
  std::mt19937 random(7);
  const int width = 61, height = 37;
  for (int round = 0; round < 40; ++round) {
    const bool wide = round % 2 == 0;
    const int pixelSize = wide ? 4 : 2;
    // The stride is rounded to a multiple of 4 as pixman needs, with spare bytes past each row.
    // For 61 wide pixels, 244 + 7 = 251 becomes 248, and for 565 pixels, 129 becomes 128.
    const int stride = (width * pixelSize + 7) & ~3;
    std::vector<uint32_t> ours(stride * height / 4), theirs;
    for (uint32_t& p : ours) p = random();
    theirs = ours;
    int l = random() % width, r = random() % width, top = random() % height, bottom = random() % height;
    if (l > r) std::swap(l, r);
    if (top > bottom) std::swap(top, bottom);
    // The random alpha is rarely 255, but blend 0 writes the colour without blending. That is what
    // PIXMAN_OP_SRC does, so the results can match exactly.
    const uint8_t red = random(), green = random(), blue = random(), alpha = random();
    FI_FillOp op =
        Fill(l, r, top, bottom, red, green, blue, alpha, ours.data(), stride, wide ? kFI_Fill32 : kFI_Fill565, 0);
    EXPECT_EQ(0, t().Fill(movie(), &op));
    pixman_image_t* image =
        pixman_image_create_bits(wide ? PIXMAN_a8r8g8b8 : PIXMAN_r5g6b5, width, height, theirs.data(), stride);
    // Times 257 widens each byte to 16 bits (0xAB becomes 0xABAB), which pixman narrows back to
    // the same byte.
    const pixman_color_t colour{static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
                                static_cast<uint16_t>(blue * 257), static_cast<uint16_t>(alpha * 257)};
    const pixman_rectangle16_t rect{static_cast<int16_t>(l), static_cast<int16_t>(top), static_cast<uint16_t>(r - l),
                                    static_cast<uint16_t>(bottom - top)};
    // Random edges may coincide, and then our fill must write nothing. For that case pixman is not
    // called.
    if (r > l && bottom > top) pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &colour, 1, &rect);
    pixman_image_unref(image);
    ASSERT_EQ(theirs, ours) << "round " << round;
  }
}

// Steps of 1/k repeat each source pixel k times; pixman's nearest filter with a scale of k
// lands on the same pixels for powers of two.
TEST_F(BlitEntriesTest, UnblendedIntegerScaleBlitsMatchPixman) {
  std::mt19937 random(11);
  const int sw = 23, sh = 19, dw = 90, dh = 70;
  std::vector<uint32_t> source(sw * sh);
  for (uint32_t& p : source) p = random();
  for (int scale : {1, 2, 4}) {
    for (int start : {0, 3}) {
      std::vector<uint32_t> ours(dw * dh, 0x12345678), theirs = ours;
      // The width is cut by the destination, which is 5 pixels in, and by the source left after
      // start, times scale. With scale 4 and start 3, that is min(85, 80) = 80 by min(66, 64) =
      // 64.
      const int w = std::min(dw - 5, (sw - start) * scale), h = std::min(dh - 4, (sh - start) * scale);
      FI_BlitOp op = Blit(source.data(), sw * 4, start << 16, start << 16, 0x10000 / scale, 0x10000 / scale,
                          ours.data(), 5, 4, dw * 4, w, h);
      EXPECT_EQ(0, t().Blit(movie(), &op));
      pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, source.data(), sw * 4);
      pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, theirs.data(), dw * 4);
      pixman_transform_t transform;
      pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / scale), pixman_double_to_fixed(1.0 / scale));
      pixman_image_set_transform(src, &transform);
      pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
      // pixman's transform maps destination space into the source by 1 / scale, so the source
      // origin start appears at start x scale.
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, start * scale, start * scale, 0, 0, 5, 4, w, h);
      pixman_image_unref(src);
      pixman_image_unref(dst);
      ASSERT_EQ(theirs, ours) << "scale " << scale << " start " << start;
    }
  }
}

// A source x of -65536 is one pixel left in 16.16 and y is -5. Both are clamped to 0, written back
// into the op, and the copy starts at pixel 0.
TEST_F(BlitEntriesTest, NegativeStartsBeginAtZeroAndAreWrittenBack) {
  const uint32_t source[2] = {0xA0A0A0A0, 0xB0B0B0B0};
  uint32_t dst[2] = {0, 0};
  FI_BlitOp op = Blit(const_cast<uint32_t*>(source), 8, -65536, -5, 0x10000, 0x10000, dst, 0, 0, 8, 2, 1);
  EXPECT_EQ(0, t().Blit(movie(), &op));
  EXPECT_EQ(0, op.mSrcX);
  EXPECT_EQ(0, op.mSrcY);
  EXPECT_EQ(0xA0A0A0A0u, dst[0]);
  EXPECT_EQ(0xB0B0B0B0u, dst[1]);
}

// The cases are zero width, negative height, null source, null destination, mCheckA 0 and mCheckB
// -3. Each returns 0 and writes nothing, and a null op also returns 0, where Fill returns 1.
TEST_F(BlitEntriesTest, BlitsWithNothingToDoWriteNothing) {
  uint32_t source = 0xFFFFFFFF, dst = 0;
  FI_BlitOp ops[] = {
      Blit(&source, 4, 0, 0, 0x10000, 0x10000, &dst, 0, 0, 4, 0, 1),
      Blit(&source, 4, 0, 0, 0x10000, 0x10000, &dst, 0, 0, 4, 1, -1),
      Blit(nullptr, 4, 0, 0, 0x10000, 0x10000, &dst, 0, 0, 4, 1, 1),
      Blit(&source, 4, 0, 0, 0x10000, 0x10000, nullptr, 0, 0, 4, 1, 1),
      Blit(&source, 4, 0, 0, 0x10000, 0x10000, &dst, 0, 0, 4, 1, 1),
      Blit(&source, 4, 0, 0, 0x10000, 0x10000, &dst, 0, 0, 4, 1, 1),
  };
  ops[4].mCheckA = 0;
  ops[5].mCheckB = -3;
  for (FI_BlitOp& op : ops) EXPECT_EQ(0, t().Blit(movie(), &op));
  EXPECT_EQ(0u, dst);
  EXPECT_EQ(0, t().Blit(movie(), nullptr));
}

// One source pixel (bytes 200, 100, 50, alpha a) over a destination of bytes 10, 20, 30, 40.
TEST_F(BlitEntriesTest, BlendWeights) {
  const struct {
    const char* what;
    uint32_t flags;
    int alpha;
    int16_t mul3;
    uint8_t expected[4];
  } rows[] = {
      // w = alpha + 1 = 128: (d x 129 + s x 128) >> 8
      {"source alpha", kFI_BlitSourceAlpha, 127, 256, {105, 60, 40, 83}},
      {"opaque source alpha", kFI_BlitSourceAlpha, 255, 256, {200, 100, 50, 255}},
      // w = (128 x 128 + 128) >> 8 = 64; every byte transformed: clamp(add + (b x mul >> 8)) = 100, 50,
      // 25 + 10, 63.
      {"alpha and colour transform", kFI_BlitSourceAlpha | kFI_BlitColorTransform, 127, 128, {32, 27, 31, 45}},
      // w = the byte-3 multiplier, 128; colour bytes untouched by the transform (bit 2).
      {"transform on alpha only", kFI_BlitColorTransform | kFI_BlitNoColorBytes, 127, 128, {105, 60, 40, 83}},
      // A multiplier past 1.0 weighs as 256, never more.
      {"weight kept to 256", kFI_BlitColorTransform | kFI_BlitNoColorBytes, 0, 1000, {200, 100, 50, 0}},
      {"negative weight kept to 0", kFI_BlitColorTransform | kFI_BlitNoColorBytes, 0, -300, {10, 20, 30, 40}},
  };
  // The expected bytes fit a destination weight of 257 - w. For the first row, (10 x 129 + 200 x
  // 128) >> 8 = 105. For "weight kept to 256", (10 x 1 + 200 x 256) >> 8 = 200. mAdd[2] = 10
  // changes byte 2 only when the colour bytes are transformed.
  for (const auto& row : rows) {
    FI_BlitColorTransform transform{};
    transform.mFlags = row.flags;
    transform.mMultiply[0] = transform.mMultiply[1] = transform.mMultiply[2] = 128;
    transform.mMultiply[3] = row.mul3;
    transform.mAdd[2] = 10;
    const unsigned char source[4] = {200, 100, 50, static_cast<unsigned char>(row.alpha)};
    unsigned char dst[4] = {10, 20, 30, 40};
    FI_BlitOp op = Blit(const_cast<unsigned char*>(source), 4, 0, 0, 0x10000, 0x10000, dst, 0, 0, 4, 1, 1, &transform);
    EXPECT_EQ(0, t().Blit(movie(), &op));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row.expected[i], dst[i]) << row.what << " byte " << i;
  }
}

// Only words 0 to 6 and 13 are checked. Changing any of them, tried one at a time, gives 1, except
// word 13, which accepts 1 as well as 2. A null transformation also gives 1.
TEST_F(BlitEntriesTest, CanBlitAnswersZeroOnlyForTheHandedOverCase) {
  FI_BlitTransformation handed{};
  const int32_t words[14] = {1, 0, 7, 0, 0, 3, 5, 0, 0, 0, 0, 0, 0, 2};
  std::memcpy(handed.mWords, words, sizeof(words));
  EXPECT_EQ(0, t().CanBlit(movie(), &handed));
  const struct {
    int word;
    int32_t value;
  } changes[] = {{0, 0}, {1, 1}, {2, 0}, {3, -1}, {4, 2}, {5, 0}, {6, 4}, {13, 4}, {13, 0}};
  for (const auto& c : changes) {
    FI_BlitTransformation other = handed;
    other.mWords[c.word] = c.value;
    EXPECT_EQ(1, t().CanBlit(movie(), &other)) << "word " << c.word;
  }
  handed.mWords[13] = 1;
  handed.mWords[8] = 99;  // words 7 to 12 are not read
  EXPECT_EQ(0, t().CanBlit(movie(), &handed));
  EXPECT_EQ(1, t().CanBlit(movie(), nullptr));
}

// mHighWater is reset after each allocation, so each row measures one bitmap alone, rounded up to
// 32 KiB units. For format 0, 856 x 100 = 85600 gives 3 units, 98304. The memset checks that every
// row of the block is writable.
TEST_F(BlitEntriesTest, BitmapsComeFromThePlayersMemoryInRowsOfTheFormat) {
  mPlayer.mClient.mMemoryLimit = 64u << 20;
  const struct {
    int format;
    long rowBytes;
  } rows[] = {{0, 856}, {1, 424}, {2, 416}, {3, 100}, {4, 200}, {5, 400}, {6, 300}, {7, 300}, {8, 200}};
  for (const auto& row : rows) {
    long rowBytes = -1;
    void* bitmap = t().BMMalloc(movie(), row.format, 100, 100, &rowBytes, nullptr);
    EXPECT_NE(nullptr, bitmap) << row.format;
    EXPECT_EQ(row.rowBytes, rowBytes) << row.format;
    EXPECT_EQ(static_cast<unsigned long>(((row.rowBytes * 100 + 32767) >> 15) << 15), mPlayer.mClient.mHighWater);
    std::memset(bitmap, 0x5A, static_cast<size_t>(rowBytes) * 100);
    t().BMFree(movie(), static_cast<char*>(bitmap), nullptr);
    mPlayer.mClient.mHighWater = 0;
  }
  // For format 42, the caller's row size of 64 bytes is kept, and 64 x 1000 = 64000 bytes take 2
  // units, 65536.
  long rowBytes = 64;  // another format keeps the caller's row size
  void* bitmap = t().BMMalloc(movie(), 42, 10, 1000, &rowBytes, nullptr);
  EXPECT_EQ(64, rowBytes);
  EXPECT_EQ(65536u, mPlayer.mClient.mHighWater);
  t().BMFree(movie(), static_cast<char*>(bitmap), nullptr);
}

// A size past 65535 units of 32 KiB is refused, not cut to a small block.
TEST_F(BlitEntriesTest, BitmapsTooLargeForTheUnitCountAreRefused) {
  // A width of 32768 gives rows of 131072 bytes, which is still written back. Times 16385, that is
  // 65540 units, past 65535, so the bitmap is refused. The later cases (overflowing width,
  // negative width, no row-size pointer, negative caller row size) are refused too, and none
  // raises the high water.
  mPlayer.mClient.mMemoryLimit = ~0ul;
  long rowBytes = 0;
  EXPECT_EQ(nullptr, t().BMMalloc(movie(), 5, 32768, 16385, &rowBytes, nullptr));
  EXPECT_EQ(131072, rowBytes);
  EXPECT_EQ(nullptr, t().BMMalloc(movie(), 5, 0x7FFFFFFF, 2, &rowBytes, nullptr));
  EXPECT_EQ(nullptr, t().BMMalloc(movie(), 5, -4, 2, &rowBytes, nullptr));
  EXPECT_EQ(nullptr, t().BMMalloc(movie(), 5, 4, 2, nullptr, nullptr));
  rowBytes = -8;
  EXPECT_EQ(nullptr, t().BMMalloc(movie(), 42, 4, 2, &rowBytes, nullptr));
  EXPECT_EQ(0u, mPlayer.mClient.mHighWater);
}

TEST_F(BlitEntriesTest, TheFrameBufferIsThePlayersCurrentBuffer) {
  // No current buffer has been set, so none is reported.
  EXPECT_EQ(nullptr, mPlayer.mTables.frameBuffer.GetLockedFrameBuffer(movie()));
  unsigned char frame[16];
  FlashKobi::Host::SetCurrentBuffer(frame);
  EXPECT_EQ(frame, mPlayer.mTables.frameBuffer.GetLockedFrameBuffer(movie()));
  mPlayer.mTables.frameBuffer.UnlockFrameBuffer(movie(), frame);
  t().FlushBlit(movie());
  // Resets the buffer so later tests again start with none.
  FlashKobi::Host::SetCurrentBuffer(nullptr);
}
