// Image descriptions: sizes and GL formats for every palette kind and pixel format, the
// 16-bit colour packing, and the reports of broken descriptions.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string>
#include <vector>

#include <Sparvo2D/ImageInfo.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "texture/TextureTestSupport.h"

namespace Host = Plovix::Tessel::Host;

using texturetest::Asserted;

// Each of the sixteen palette kinds and pixel formats is checked on a 16 x 8 picture. The image
// size follows from bits per texel: the 1-bit palette gives 128 / 8 = 16 bytes, the 8-bit palette
// gives 128 bytes, and RGB888 gives 128 * 3 = 384. The 1- and 2-bit palettes expect 0xFFFF as
// their internal format.
TEST(ImageInfo, SizesAndFormatsOfEveryKind) {
  struct Row {
    uint32_t palType, pixelFormat;
    // entries is two to the palette's bit depth, or 0 without a palette; entryBytes is the size of
    // one palette entry, or of one texel for direct colour.
    int entries, entryBytes, image16x8;  // image size of a 16 x 8 picture
    int internalFormat;
  };
  const Row rows[] = {
      {PAL_PALETTE1, PF_RGBA4444, 2, 2, 16, 0xFFFF},
      {PAL_PALETTE1, PF_RGB888, 2, 3, 16, 0xFFFF},
      {PAL_PALETTE2, PF_RGB565, 4, 2, 32, 0xFFFF},
      {PAL_PALETTE2, PF_RGBA8888, 4, 4, 32, 0xFFFF},
      {PAL_PALETTE4, PF_RGBA4444, 16, 2, 64, GL_PALETTE4_RGBA4_OES},
      {PAL_PALETTE4, PF_RGB565, 16, 2, 64, GL_PALETTE4_R5_G6_B5_OES},
      {PAL_PALETTE4, PF_RGBA8888, 16, 4, 64, GL_PALETTE4_RGBA8_OES},
      {PAL_PALETTE4, PF_RGB888, 16, 3, 64, GL_PALETTE4_RGB8_OES},
      {PAL_PALETTE8, PF_RGBA4444, 256, 2, 128, GL_PALETTE8_RGBA4_OES},
      {PAL_PALETTE8, PF_RGB565, 256, 2, 128, GL_PALETTE8_R5_G6_B5_OES},
      {PAL_PALETTE8, PF_RGBA8888, 256, 4, 128, GL_PALETTE8_RGBA8_OES},
      {PAL_PALETTE8, PF_RGB888, 256, 3, 128, GL_PALETTE8_RGB8_OES},
      {PAL_NONE, PF_RGBA4444, 0, 2, 256, GL_RGBA},
      {PAL_NONE, PF_RGB565, 0, 2, 256, GL_RGB},
      {PAL_NONE, PF_RGBA8888, 0, 4, 512, GL_RGBA},
      {PAL_NONE, PF_RGB888, 0, 3, 384, GL_RGB},
  };
  for (const Row& row : rows) {
    const tImageInfo info{row.palType, row.pixelFormat, 16, 8};
    SCOPED_TRACE(testing::Message() << "palType " << row.palType << " pixelFormat " << row.pixelFormat);
    EXPECT_EQ(row.entries, info.GetNumPaletteEntries());
    EXPECT_EQ(row.entryBytes, info.GetBytesPerEntry());
    EXPECT_EQ(row.entries * row.entryBytes, info.GetPaletteSize());
    EXPECT_EQ(row.image16x8, info.GetImageSize());
    // The total is the palette followed by the image. For example, an 8-bit palette of RGBA8888
    // gives 256 * 4 + 128 = 1152.
    EXPECT_EQ(row.entries * row.entryBytes + row.image16x8, info.GetTotalSize());
    EXPECT_EQ(row.internalFormat, info.GetGLInternalFormat());
  }
  // The captured reports are not cleared inside the loop, so this covers every row.
  EXPECT_TRUE(Host::CapturedAsserts().empty());
  // The example of the format table.
  const tImageInfo example{PAL_PALETTE8, PF_RGB565, 16, 16};
  // 256 entries of 2 bytes make 512, and 16 * 16 one-byte indices make 256. The format must equal
  // the 8-bit RGB565 row of the table, written here as a number.
  EXPECT_EQ(512, example.GetPaletteSize());
  EXPECT_EQ(256, example.GetImageSize());
  EXPECT_EQ(768, example.GetTotalSize());
  EXPECT_EQ(0x8B97, example.GetGLInternalFormat());
}

// The 16-bit formats take packed short types, and the byte-per-channel formats take
// GL_UNSIGNED_BYTE.
TEST(ImageInfo, GLTypesOfDirectColour) {
  EXPECT_EQ(GL_UNSIGNED_SHORT_4_4_4_4, (tImageInfo{PAL_NONE, PF_RGBA4444, 1, 1}.GetGLType()));
  EXPECT_EQ(GL_UNSIGNED_SHORT_5_6_5, (tImageInfo{PAL_NONE, PF_RGB565, 1, 1}.GetGLType()));
  EXPECT_EQ(GL_UNSIGNED_BYTE, (tImageInfo{PAL_NONE, PF_RGBA8888, 1, 1}.GetGLType()));
  EXPECT_EQ(GL_UNSIGNED_BYTE, (tImageInfo{PAL_NONE, PF_RGB888, 1, 1}.GetGLType()));
  EXPECT_TRUE(Host::CapturedAsserts().empty());
  // A paletted image: two reports and GL_INVALID_VALUE.
  EXPECT_EQ(GL_INVALID_VALUE, (tImageInfo{PAL_PALETTE8, PF_RGB565, 1, 1}.GetGLType()));
  // The capture was empty at the previous check, so both reports come from this one call; the
  // second names the pixel format only by its number.
  ASSERT_EQ(2u, Host::CapturedAsserts().size());
  EXPECT_TRUE(Asserted("tImageInfo - GetGLType should only be called for non-paletted images"));
  EXPECT_TRUE(Asserted("tImageInfo - unknown pixel format: 2"));
}

// Each row pairs a broken description with the query that meets it, the value returned anyway, and
// the report text. The paletted rows with a bad width still return a size rounded down: 5 x 3
// texels at 4 bits is 60 bits, so 7 bytes.
TEST(ImageInfo, BrokenDescriptionsAreReportedWithTheirFallbacks) {
  struct Row {
    const char* what;
    tImageInfo info;
    int (tImageInfo::*query)() const;
    int result;
    const char* report;
  };
  const Row rows[] = {
      {"pixel format 9", {PAL_NONE, 9, 4, 4}, &tImageInfo::GetBytesPerEntry, -1, "kPixelFormat incorrect type 9"},
      {"palette kind 0", {0, PF_RGB565, 4, 4}, &tImageInfo::GetNumPaletteEntries, -1, "tImageInfo incorrect type 0"},
      {"image of kind 7", {7, PF_RGB565, 4, 4}, &tImageInfo::GetImageSize, -1, "palType incorrect type 7"},
      {"1-bit width 12",
       {PAL_PALETTE1, PF_RGB565, 12, 2},
       &tImageInfo::GetImageSize,
       3,
       "1-bit paletted image not multiple of 8 in width"},
      {"2-bit width 6",
       {PAL_PALETTE2, PF_RGB565, 6, 2},
       &tImageInfo::GetImageSize,
       3,
       "2-bit paletted image not multiple of 4 in width"},
      {"4-bit width 5",
       {PAL_PALETTE4, PF_RGB565, 5, 3},
       &tImageInfo::GetImageSize,
       7,
       "4-bit paletted image not even width"},
      // Sizes that do not fit 32 bits no longer wrap into a small block.
      {"65536 x 65536 RGBA", {PAL_NONE, PF_RGBA8888, 65536, 65536}, &tImageInfo::GetImageSize, -1, "size out of range"},
      {"50000 x 50000 8-bit",
       {PAL_PALETTE8, PF_RGB565, 50000, 50000},
       &tImageInfo::GetTotalSize,
       -1,
       "size out of range"},
      {"negative height", {PAL_NONE, PF_RGB888, 4, -4}, &tImageInfo::GetImageSize, -1, "size out of range"},
  };
  for (const Row& row : rows) {
    // Clearing before each row ties each report to its own query.
    Host::ClearCapturedAsserts();
    EXPECT_EQ(row.result, (row.info.*row.query)()) << row.what;
    EXPECT_TRUE(Asserted(row.report)) << row.what;
    // Every report is expected to carry this source path as well as its text.
    EXPECT_TRUE(Asserted("Sparvo2D/Src/CTexture")) << row.what;
  }
  EXPECT_EQ(-1, (tImageInfo{PAL_PALETTE4, 0, 4, 4}.GetPaletteSize()));
}

TEST(ImageInfo, SidesThatAreNotPowersOfTwoAreWarnedAboutOncePerCall) {
  EXPECT_TRUE(tImageInfo::IsPowerOf2(1));
  EXPECT_FALSE(tImageInfo::IsPowerOf2(0));
  EXPECT_FALSE(tImageInfo::IsPowerOf2(100));
  // Only the width of 100 breaks the power-of-two rule. The size is still returned in full: 100 *
  // 64 * 4 = 25600.
  const tImageInfo info{PAL_NONE, PF_RGBA8888, 100, 64};
  Host::ClearCapturedDebug();
  EXPECT_EQ(100 * 64 * 4, info.GetImageSize());
  const std::vector<Host::DebugLine> lines = Host::CapturedDebug();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(3, lines[0].level);
  EXPECT_EQ(0, lines[0].module);
  EXPECT_EQ("tImageInfo::GetImageSize - texture is 100 x 64, should be power of 2 on each side\n", lines[0].text);
}

TEST(ImageInfo, PacksAndUnpacks16BitColours) {
  const tImageInfo rgba4444{PAL_NONE, PF_RGBA4444, 1, 1};
  const tImageInfo rgb565{PAL_NONE, PF_RGB565, 1, 1};
  // RGBA4444 keeps the top nibble of each channel (F, 8, 0, F). RGB565 keeps 255 >> 3 = 31 and 128
  // >> 2 = 32, which gives 0xF800 | 0x0400.
  EXPECT_EQ(0xF80F, rgba4444.PackColor16(tColor{255, 128, 0, 255}));
  EXPECT_EQ(0xFC00, rgb565.PackColor16(tColor{255, 128, 0, 255}));
  // Unpacking only shifts each field up, so the low bits stay zero: 31 << 3 = 248. RGB565 has no
  // alpha, so alpha is 0.
  const tColor white565 = rgb565.UnpackColor16(0xFFFF);
  EXPECT_EQ((std::vector<int>{248, 252, 248, 0}), (std::vector<int>{white565.r, white565.g, white565.b, white565.a}));
  const tColor c4444 = rgba4444.UnpackColor16(0x1234);
  EXPECT_EQ((std::vector<int>{0x10, 0x20, 0x30, 0x40}), (std::vector<int>{c4444.r, c4444.g, c4444.b, c4444.a}));
  // Every packed value survives an unpack and a pack.
  for (unsigned v = 0; v <= 0xFFFF; ++v) {
    // An unpack followed by a pack must give back each of the 65536 values exactly.
    ASSERT_EQ(v, rgba4444.PackColor16(rgba4444.UnpackColor16(static_cast<unsigned short>(v))));
    ASSERT_EQ(v, rgb565.PackColor16(rgb565.UnpackColor16(static_cast<unsigned short>(v))));
  }
  EXPECT_TRUE(Host::CapturedAsserts().empty());
  const tImageInfo rgb888{PAL_NONE, PF_RGB888, 1, 1};
  // RGB888 is not a 16-bit format, so pack gives 0 and unpack gives an all-zero colour. The two
  // calls leave four reports between them.
  EXPECT_EQ(0, rgb888.PackColor16(tColor{1, 2, 3, 4}));
  const tColor none = rgb888.UnpackColor16(0xFFFF);
  EXPECT_EQ(0, none.r | none.g | none.b | none.a);
  EXPECT_TRUE(Asserted("PackColor16 can only pack into 16-bit color format"));
  EXPECT_TRUE(Asserted("UnpackColor16 can only unpack from 16-bit color format"));
  EXPECT_EQ(4u, Host::CapturedAsserts().size());
}
