// Texture levels: the format choice, the tiled layout, conversion with dither, ETC1 blocks,
// bounds and copy-on-write.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "AloneInProcess.h"
#include "TextureTestSupport.h"
#include "pxgpu/host/GpuSimControl.h"
#include "texture/TexelFormat.h"

namespace {

using namespace tg4test;
using EGL::TextureLevel;

TEST(TextureLevel, FormatChoice) {
  PX_TEST_ALONE_IN_PROCESS();  // the texture-flag decision (eight bits kept or not) is taken once for the process
  // Each row maps a format/type pair to the stored format word and bytes per texel; a word of 0
  // marks a refused pair, which also leaves the byte count at 0.
  const struct {
    uint32_t format, type, word;
    uint16_t bytes;
  } cases[] = {
      {kAlpha, kUShort565, kWordA8, 1},
      {kLuminance, kUByte, kWordL8, 1},
      {kLuminanceAlpha, kUByte, kWordLA88, 2},
      {kRgb, kUByte, kWordRGB565, 2},
      {kRgb, kUShort4444, kWordRGB565, 2},
      {kRgba, kUShort4444, kWordRGBA4444, 2},
      {kRgba, kUShort5551, kWordRGBA5551, 2},
      {kRgba, kUByte, kWordRGBA4444, 2},  // no flag file
      {kRgb8, kUByte, kWordRGB565, 2},
      {kRgba8, kUByte, kWordRGBA8888, 4},
      {kRgb565, kUShort565, kWordRGB565, 2},
      {kRgba4, kUShort4444, kWordRGBA4444, 2},
      {kRgb5A1, kUShort5551, kWordRGBA5551, 2},
      {kEtc1, kUByte, kWordETC1, 8},
      {kRgba, kUShort565, 0, 0},
      {kRgb8, kUShort565, 0, 0},
      {kRgba8, kUShort4444, 0, 0},
      {kEtc1, kUShort565, 0, 0},
      {0x8B90, kUByte, 0, 0},
      {0x1234, kUByte, 0, 0},
  };
  for (const auto& c : cases) {
    TextureLevel level;
    // SetFormat returns 1 exactly when a format word is expected.
    EXPECT_EQ(c.word != 0, level.SetFormat(c.format, c.type) == 1) << std::hex << c.format << " " << c.type;
    EXPECT_EQ(c.word, level.GetFormatWord()) << std::hex << c.format << " " << c.type;
    EXPECT_EQ(c.bytes, level.GetBytesPerTexel());
  }
  TextureLevel etc1;
  etc1.SetFormat(kEtc1, kUByte);
  // Only ETC1 reports itself compressed.
  EXPECT_EQ(1, etc1.IsCompressedTexture());
  TextureLevel plain;
  plain.SetFormat(kRgb, kUByte);
  EXPECT_EQ(0, plain.IsCompressedTexture());
}

TEST(TextureLevel, LevelsAreStoredInWholeTiles) {
  TextureLevel small;
  ASSERT_EQ(1, small.Create(kRgb, kUByte, 5, 3));
  // A 5 × 3 level is rounded up to a stride of 8 and 4 rows, so its memory is 8 × 4 × 2 bytes.
  EXPECT_EQ(8u, small.GetStride());
  EXPECT_EQ(2u, small.GetSwizzle());
  EXPECT_EQ(8u * 4 * 2, small.GetMemory()->GetSize());
  // The physical address is 64-byte aligned.
  EXPECT_EQ(0u, small.GetPhysical() % 64);
  EXPECT_EQ(1, small.IsChanged());
  // Index 7 for (3, 1) is row 1 × 4 + 3 inside the first tile, and (4, 0) begins the next tile at
  // 16.
  EXPECT_EQ(7u, small.TexelIndex(3, 1));
  EXPECT_EQ(16u, small.TexelIndex(4, 0));

  TextureLevel square;
  ASSERT_EQ(1, square.Create(kAlpha, kUByte, 64, 64));
  EXPECT_EQ(6u, square.GetSwizzle());

  // A fixed seed makes the 200 random sizes the same on every run; TexelIndex is checked against
  // NaiveIndex at 20 random points in each size.
  std::mt19937 random(104);
  for (int i = 0; i < 200; ++i) {
    TextureLevel level;
    int w = 1 + int(random() % 300), h = 1 + int(random() % 300);
    ASSERT_EQ(1, level.Create(kAlpha, kUByte, w, h));
    for (int k = 0; k < 20; ++k) {
      uint32_t x = random() % uint32_t(w), y = random() % uint32_t(h);
      ASSERT_EQ(NaiveIndex(x, y, level.GetSwizzle(), level.GetStride()), level.TexelIndex(x, y)) << w << "x" << h;
    }
  }
}

TEST(TextureLevel, RecreatingKeepsMemoryOnlyWhenNothingElseHoldsIt) {
  TextureLevel level;
  ASSERT_EQ(1, level.Create(kRgba8, kUByte, 16, 16));
  EGL::Memory* first = level.GetMemory();
  ASSERT_EQ(1, level.Create(kRgba8, kUByte, 16, 16));
  // Re-creating the same size reuses the block while the level is its only owner.
  EXPECT_EQ(first, level.GetMemory());
  first->AddRef();  // the core reads it
  ASSERT_EQ(1, level.Create(kRgba8, kUByte, 16, 16));
  // Once another owner holds the block, Create takes a new one.
  EXPECT_NE(first, level.GetMemory());
  first->Release();
  // A byte cap of 1 makes device allocation fail, so Create returns 0 and resets the width and
  // format word to 0.
  pxgpu::sim::SetByteCap(1);  // nothing more from the device
  EXPECT_EQ(0, level.Create(kRgba8, kUByte, 1024, 1024));
  EXPECT_EQ(0, level.GetWidth());
  EXPECT_EQ(0u, level.GetFormatWord());
  // A negative width is refused.
  EXPECT_EQ(0, level.Create(kRgba8, kUByte, -4, 4));
}

TEST(TextureLevel, ConversionDithersAndClamps) {
  TextureLevel rgba4444, rgb565, l8;
  ASSERT_EQ(1, rgba4444.Create(kRgba, kUByte, 4, 4));
  ASSERT_EQ(1, rgb565.Create(kRgb, kUByte, 4, 4));
  ASSERT_EQ(1, l8.Create(kLuminance, kUByte, 4, 4));
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  ASSERT_EQ(1, rgba4444.CopyBits(white.data(), kRgba, kUByte, 4, 0, 0, 4, 4));
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(0xFFFFu, Stored16(&rgba4444, x, y));
  const uint8_t grey[] = {4, 4, 4, 4, 4, 4};
  ASSERT_EQ(1, rgb565.CopyBits(grey, kRgb, kUByte, 1, 0, 0, 2, 1));
  // The same grey 4 stores differently by position: 0x0020 (green 1) at x = 0 and 0x0821 (red,
  // green and blue 1) at x = 1.
  EXPECT_EQ(0x0020u, Stored16(&rgb565, 0, 0));
  EXPECT_EQ(0x0821u, Stored16(&rgb565, 1, 0));
  const uint8_t red[] = {255, 0, 0, 255};
  // A single red texel written at (2, 3) stores only its luminance, 76.
  ASSERT_EQ(1, l8.CopyBits(red, kRgba, kUByte, 4, 2, 3, 1, 1));
  EXPECT_EQ(76, *StoredTexel(&l8, 2, 3));
}

TEST(TextureLevel, WideningKeepsEveryFieldsTopBits) {
  for (int bits : {5, 6}) {
    for (uint32_t v = 0; v < (1u << bits); ++v) {
      // The widened value's top bits must reproduce the source value, and full scale must widen to
      // 255.
      uint32_t wide = EGL::Widen(v, bits);
      EXPECT_EQ(v, wide >> (8 - bits)) << bits << " bits, value " << v;
    }
    EXPECT_EQ(255u, EGL::Widen((1u << bits) - 1, bits));
  }
  // 16 in 5 bits widens to 132, which matches 16 << 3 plus the top bits 16 >> 2, that is, 128 + 4.
  EXPECT_EQ(132u, EGL::Widen(16, 5));  // not 144
  // Read through an upload into an 8-bit level, which stores without dither.
  TextureLevel level;
  ASSERT_EQ(1, level.Create(kRgba8, kUByte, 64, 1));
  std::vector<uint16_t> greens(64);
  // g << 5 puts g in the 6-bit green field of a 565 texel; the stored 8-bit green shifted right by
  // 2 must give g back.
  for (uint16_t g = 0; g < 64; ++g) greens[g] = uint16_t(g << 5);
  ASSERT_EQ(1, level.CopyBits(greens.data(), kRgb, kUShort565, 2, 0, 0, 64, 1));
  for (uint32_t g = 0; g < 64; ++g) EXPECT_EQ(g, StoredTexel(&level, g, 0)[1] >> 2u);
}

TEST(TextureLevel, SourceTexelsReadIntoColours) {
  const struct {
    uint32_t format, type;
    std::vector<uint8_t> bytes;
    uint8_t rgba[4];
  } cases[] = {
      {kAlpha, kUByte, {0x80}, {0, 0, 0, 0x80}},
      {kLuminance, kUByte, {0x40}, {0x40, 0x40, 0x40, 255}},
      {kLuminanceAlpha, kUByte, {0x40, 0x20}, {0x40, 0x40, 0x40, 0x20}},
      {kRgb, kUByte, {1, 2, 3}, {1, 2, 3, 255}},
      {kRgba, kUShort4444, {0x4F, 0x12}, {0x11, 0x22, 0x44, 0xF0}},  // a source alpha of 15 reads as 240
      {kRgba, kUShort5551, {0x01, 0xF8}, {255, 0, 0, 255}},
      {kRgb565, kUShort565, {0x1F, 0x00}, {0, 0, 255, 255}},
  };
  for (const auto& c : cases) {
    TextureLevel level;
    ASSERT_EQ(1, level.Create(kRgba8, kUByte, 4, 4));
    // Each source texel is written at (1, 1) of an 8888 level and compared as RGBA bytes.
    ASSERT_EQ(1, level.CopyBits(c.bytes.data(), c.format, c.type, 1, 1, 1, 1, 1));
    EXPECT_EQ(0, memcmp(c.rgba, StoredTexel(&level, 1, 1), 4)) << std::hex << c.format << " " << c.type;
  }
}

TEST(TextureLevel, EqualLayoutsAreCopiedUnchangedIntoTheirTiles) {
  TextureLevel level;
  ASSERT_EQ(1, level.Create(kRgb565, kUShort565, 12, 8));
  std::vector<uint16_t> texels(12 * 8);
  // i × 331, cut to 16 bits, gives distinct values across the 96 texels.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t(i * 331);
  // The fourth argument is the source row alignment: 12 texels × 2 bytes = 24 bytes is already a
  // multiple of 4.
  ASSERT_EQ(1, level.CopyBits(texels.data(), kRgb565, kUShort565, 4, 0, 0, 12, 8));
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 12; ++x) EXPECT_EQ(texels[y * 12 + x], Stored16(&level, x, y));
  // A sub-rectangle with a padded caller stride (3 texels of 2 bytes, aligned to 8).
  const uint16_t sub[] = {1, 2, 3, 0, 4, 5, 6, 0};
  // Writes columns 5 to 7 of rows 6 and 7; (4, 6), just outside the rectangle, keeps its earlier
  // value.
  ASSERT_EQ(1, level.CopyBits(sub, kRgb565, kUShort565, 8, 5, 6, 3, 2));
  EXPECT_EQ(1u, Stored16(&level, 5, 6));
  EXPECT_EQ(6u, Stored16(&level, 7, 7));
  EXPECT_EQ(texels[6 * 12 + 4], Stored16(&level, 4, 6));
}

TEST(TextureLevel, UploadsThatLeaveTheLevelAreRefused) {
  TextureLevel level;
  ASSERT_EQ(1, level.Create(kRgba8, kUByte, 8, 8));
  std::vector<uint8_t> pixels(16 * 16 * 4, 0xAB);
  // Rectangles with a negative x or y, rectangles past the right or bottom edge, and a height near
  // INT_MAX.
  const int rects[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1},
                          {0, 7, 1, 2},  {0, 0, 9, 1},  {0, 0, 1, 0x7FFFFFFF}};
  std::vector<uint8_t> before(level.GetMemory()->GetVirtual(),
                              level.GetMemory()->GetVirtual() + level.GetMemory()->GetSize());
  // Every refused upload leaves the memory byte for byte as it was.
  for (const auto& r : rects) EXPECT_EQ(0, level.CopyBits(pixels.data(), kRgba, kUByte, 4, r[0], r[1], r[2], r[3]));
  EXPECT_EQ(before, std::vector<uint8_t>(level.GetMemory()->GetVirtual(),
                                         level.GetMemory()->GetVirtual() + level.GetMemory()->GetSize()));
  EXPECT_EQ(1, level.CopyBits(pixels.data(), kRgba, kUByte, 4, 0, 0, 0, 5));  // nothing to do
  EXPECT_EQ(0, level.CopyBits(nullptr, kRgba, kUByte, 4, 0, 0, 1, 1));
  // A format/type pair with no conversion, a null source, and a level never created are all
  // refused.
  EXPECT_EQ(0, level.CopyBits(pixels.data(), kRgba, kUShort565, 4, 0, 0, 1, 1));
  TextureLevel empty;
  EXPECT_EQ(0, empty.CopyBits(pixels.data(), kRgba, kUByte, 4, 0, 0, 1, 1));
}

TEST(TextureLevel, Etc1BlocksAreStoredReversedAtTheirTiledPlace) {
  TextureLevel level;
  ASSERT_EQ(1, level.Create(kEtc1, kUByte, 8, 8));
  // 8 × 8 texels make four 4 × 4 blocks of 8 bytes each, 32 bytes in all.
  EXPECT_EQ(32u, level.GetMemory()->GetSize());
  uint8_t blocks[4][8];
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 8; ++i) blocks[b][i] = uint8_t(b * 16 + i);
  ASSERT_EQ(1, level.CopyBits(blocks, kEtc1, kUByte, 4, 0, 0, 8, 8));
  for (uint32_t b = 0; b < 4; ++b) {
    // Block b covers texels (4 × (b % 2), 4 × (b / 2)); the texel index is halved to give a byte
    // offset because a block packs 16 texels into 8 bytes.
    const uint8_t* stored = level.GetMemory()->GetVirtual() + level.TexelIndex(4 * (b % 2), 4 * (b / 2)) / 2;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(blocks[b][7 - i], stored[i]);
  }
  EXPECT_EQ(0, level.CopyBits(blocks, kEtc1, kUByte, 4, 0, 4, 4, 4));  // not at row 0
  EXPECT_EQ(0, level.CopyBits(blocks, kEtc1, kUByte, 4, 2, 0, 4, 4));
  EXPECT_EQ(0, level.CopyBits(blocks, kEtc1, kUByte, 4, 4, 0, 8, 4));  // past the last block
  // A block-aligned sub-upload inside the level is accepted and stores block 0, reversed, at the
  // second block's place.
  EXPECT_EQ(1, level.CopyBits(blocks, kEtc1, kUByte, 4, 4, 0, 4, 4));
  EXPECT_EQ(blocks[0][7], level.GetMemory()->GetVirtual()[level.TexelIndex(4, 0) / 2]);
}

TEST(TextureLevel, MemoryTheCoreStillReadsIsCopiedBeforeWriting) {
  TextureLevel level;
  ASSERT_EQ(1, level.Create(kRgba8, kUByte, 4, 4));
  std::vector<uint8_t> first(64, 0x11), patch(4, 0x22);
  ASSERT_EQ(1, level.CopyBits(first.data(), kRgba8, kUByte, 4, 0, 0, 4, 4));
  EGL::Memory* old = level.GetMemory();
  uint32_t oldPhysical = level.GetPhysical();
  old->AddRef();  // as a command buffer that links it
  // Because the memory has a second owner, the write goes to a fresh copy and the level's physical
  // address follows that copy.
  ASSERT_EQ(1, level.CopyBits(patch.data(), kRgba8, kUByte, 4, 1, 1, 1, 1));
  EXPECT_NE(oldPhysical, level.GetPhysical());
  EXPECT_EQ(level.GetMemory()->GetPhysical(), level.GetPhysical());
  EXPECT_EQ(0x11, old->GetVirtual()[level.TexelIndex(1, 1) * 4]);  // what the core reads is intact
  EXPECT_EQ(0x22, StoredTexel(&level, 1, 1)[0]);
  // The copy holds the old contents plus the patch.
  EXPECT_EQ(0x11, StoredTexel(&level, 0, 0)[0]);
  // The level has let go of the old block, so this Release frees it.
  EXPECT_EQ(0, old->Release());

  TextureLevel large;  // its copy needs a block of its own, which the device refuses
  ASSERT_EQ(1, large.Create(kRgba8, kUByte, 200, 200));
  // Capping the device at the bytes already live leaves no room for the copy.
  pxgpu::sim::SetByteCap(pxgpu::sim::GetMemoryStats().liveBytes);
  EGL::Memory* held = large.GetMemory();
  held->AddRef();
  // The failed copy makes CopyBits return 0, and the level keeps the memory it had.
  EXPECT_EQ(0, large.CopyBits(patch.data(), kRgba8, kUByte, 4, 0, 0, 1, 1));
  EXPECT_EQ(held, large.GetMemory());
  held->Release();
}

TEST(TextureLevel, AssignDescribesMemoryTheCallerFilled) {
  const struct {
    int width, height, stride, swizzle;
    int result;
    uint8_t layout;
  } cases[] = {
      {16, 16, 0, 4, 1, 0x04},  {16, 16, 0, 5, 1, 0x10},  // larger than possible: row order
      {16, 16, 32, 4, 1, 0x04}, {15, 16, 0, 2, 1, 0x10},  // odd width: row order only
      {16, 16, 0, 0, 1, 0x10},  {16, 16, 8, 0, 0, 0},     // stride below the width
      {64, 64, 0, 0, 0, 0},                               // more than the memory holds
  };
  for (const auto& c : cases) {
    TextureLevel level;
    EGL::Memory* memory = __drv_memory_alloc(32 * 16 * 2, 64);
    EXPECT_EQ(c.result, level.Assign(memory, kRgb565, kUShort565, c.width, c.height, c.stride, c.swizzle))
        << c.width << " " << c.stride << " " << c.swizzle;
    // The memory stays attached to the level whether Assign succeeds or not.
    EXPECT_EQ(memory, level.GetMemory());
    if (c.result) {
      EXPECT_EQ(c.layout, level.GetLayout());
      EXPECT_EQ(memory->GetPhysical(), level.GetPhysical());
      // A stride of 0 takes the width.
      EXPECT_EQ(uint16_t(c.stride ? c.stride : c.width), level.GetStride());
    }
  }
  TextureLevel level;
  EXPECT_EQ(0, level.Assign(nullptr, kRgb565, kUShort565, 4, 4, 0, 0));
  // Null memory is refused and leaves no format.
  EXPECT_EQ(0u, level.GetFormatWord());

  TextureLevel rows;  // swizzle 0 is plain row order
  ASSERT_EQ(1, rows.Assign(__drv_memory_alloc(10 * 3, 4), kAlpha, kUByte, 9, 3, 10, 0));
  // With stride 10 in row order, (5, 2) is 2 × 10 + 5 = 25.
  EXPECT_EQ(2u * 10 + 5, rows.TexelIndex(5, 2));
}

TEST(TextureLevel, SourceStrideRoundsUpToTheAlignment) {
  // Columns: width, bytes per texel, alignment, expected stride; for example 5 × 3 = 15 rounds up
  // to 16 at alignment 4, stays 15 at alignment 1, and 3 × 2 = 6 rounds up to 8.
  const int cases[][4] = {{5, 3, 4, 16}, {5, 3, 1, 15}, {4, 4, 8, 16}, {3, 2, 8, 8}, {0, 4, 4, 0}, {7, 1, 2, 8}};
  for (const auto& c : cases) EXPECT_EQ(c[3], __retrieve_source_texture_stride(c[0], c[1], c[2]));
}

}  // namespace
