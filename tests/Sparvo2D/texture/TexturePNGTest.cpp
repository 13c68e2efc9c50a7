// PNG textures: fixtures of every colour type and bit depth made by python3 at test time,
// read into RAM images and compared byte for byte with the fixture formulas; the kinds
// without a row layout here, and damaged or hostile files, are refused without a RAM image
// and without taking much memory on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTexturePNG.h>
#include "DeviceRootEnvironment.h"
#include "PeakMemory.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "texture/TextureTestSupport.h"

namespace Host = Plovix::Tessel::Host;
using gltest::Rgba;
using texturetest::FixtureCase;

namespace {

// One case of the load test: the fixture to write, the value passed as the constructor's last
// argument, the palette kind the RAM image must have, or 0 when the load must be refused, and a
// substring the last captured assertion must hold.
struct Row {
  FixtureCase file;
  // Every readable row with this set expects PAL_PALETTE8, whatever the file's bit depth. For
  // example, p1w12.png is refused without it because 12 one-bit pixels fill 1.5 bytes a row, but
  // it reads as PAL_PALETTE8 with it.
  bool unpack;
  uint32_t palType;    // 0: refused
  const char* report;  // the refusal's assertion
};

// Odd widths, tRNS, interlacing, every bit depth; the refused kinds are rows of the same table.
const std::vector<Row>& Rows() {
  // Built once and shared by every test. Row order matters because
  // LoadedThroughTheCacheItDrawsTheFileAsItIs takes index 5 (p4t.png); a file listed twice is
  // described with the same parameters both times.
  static const std::vector<Row> rows = {
      {{"p1.png", 3, 1, 16, 3, 2}, false, PAL_PALETTE1, nullptr},
      {{"p1t.png", 3, 1, 8, 2, 2, 1}, false, PAL_PALETTE1, nullptr},
      {{"p1w12.png", 3, 1, 12, 2, 2}, true, PAL_PALETTE8, nullptr},
      {{"p2.png", 3, 2, 8, 3, 4}, false, PAL_PALETTE2, nullptr},
      {{"p2i.png", 3, 2, 8, 5, 3, 0, true}, false, PAL_PALETTE2, nullptr},
      {{"p4t.png", 3, 4, 6, 3, 5, 3}, false, PAL_PALETTE4, nullptr},
      {{"p4t.png", 3, 4, 6, 3, 5, 3}, true, PAL_PALETTE8, nullptr},
      {{"p4w5.png", 3, 4, 5, 3, 16}, true, PAL_PALETTE8, nullptr},
      {{"p4i.png", 3, 4, 6, 5, 9, 9, true}, true, PAL_PALETTE8, nullptr},
      {{"p8.png", 3, 8, 5, 3, 40}, false, PAL_PALETTE8, nullptr},
      {{"p8t.png", 3, 8, 7, 4, 256, 256}, false, PAL_PALETTE8, nullptr},
      {{"rgb.png", 2, 8, 5, 3}, false, PAL_NONE, nullptr},
      {{"rgba.png", 6, 8, 5, 3}, false, PAL_NONE, nullptr},
      {{"rgbai.png", 6, 8, 9, 7, 0, 0, true}, false, PAL_NONE, nullptr},
      {{"grey.png", 0, 8, 4, 4}, false, 0, "CTexturePNG: Unsupported PNG type 0"},
      {{"grey1.png", 0, 1, 8, 4}, false, 0, "CTexturePNG: Unsupported PNG type 0"},
      {{"grey2.png", 0, 2, 8, 4}, true, 0, "CTexturePNG: Unsupported PNG type 0"},
      {{"grey4.png", 0, 4, 5, 4}, false, 0, "CTexturePNG: Unsupported PNG type 0"},
      {{"grey16.png", 0, 16, 4, 4}, false, 0, "CTexturePNG: Unsupported PNG type 0"},
      {{"greyalpha.png", 4, 8, 4, 4}, false, 0, "CTexturePNG: Unsupported PNG type 4"},
      {{"greyalpha16.png", 4, 16, 4, 4, 0, 0, true}, false, 0, "CTexturePNG: Unsupported PNG type 4"},
      {{"rgb16.png", 2, 16, 4, 4}, false, 0, "CTexturePNG: Unsupported PNG bit depth 16 for type 2"},
      {{"rgba16.png", 6, 16, 4, 4}, false, 0, "CTexturePNG: Unsupported PNG bit depth 16 for type 6"},
      {{"p1w12.png", 3, 1, 12, 2, 2}, false, 0, "rows of 2 bytes do not fit the image"},
      {{"p1w12x1.png", 3, 1, 12, 1, 2}, false, 0, "rows of 2 bytes do not fit the image"},  // block of 1 byte
      {{"p4w5.png", 3, 4, 5, 3, 16}, false, 0, "rows of 3 bytes do not fit the image"},
      {{"wide.png", 2, 8, 100000, 1}, false, 0, "image of 100000 x 1 is too large"},
      // A header claiming more than its image data can fill.
      {{"huge.png", 2, 8, 100000, 100000}, false, 0, "unexpected problem reading"},
      {{"truncated.png", 6, 8, 16, 16, 0, 0, false, "truncate"}, false, 0, "unexpected problem reading"},
      {{"crc.png", 3, 8, 16, 16, 20, 0, false, "crc"}, false, 0, "unexpected problem reading"},
      {{"text.png", 2, 8, 1, 1, 0, 0, false, "notpng"}, false, 0, "unexpected problem reading"},
      // 57 bytes whose chunk declares a gigabyte.
      {{"itxt.png", 2, 8, 1, 1, 0, 0, false, "iTXt"}, false, 0, "unexpected problem reading"},
      {{"pcal.png", 2, 8, 1, 1, 0, 0, false, "pCAL"}, false, 0, "unexpected problem reading"},
      {{"scal.png", 2, 8, 1, 1, 0, 0, false, "sCAL"}, false, 0, "unexpected problem reading"},
      {{"splt.png", 2, 8, 1, 1, 0, 0, false, "sPLT"}, false, 0, "unexpected problem reading"},
  };
  return rows;
}

class TexturePNG : public testing::Test {
 protected:
  // Writes every row's file, the damaged ones included, in a single script run before any test of
  // the suite reads them.
  static void SetUpTestSuite() {
    std::vector<FixtureCase> files;
    for (const Row& row : Rows()) files.push_back(row.file);
    ASSERT_TRUE(texturetest::MakePNGs(files));
  }
};

// Packs a colour the way the palette entries are expected to be stored. {255, 128, 0, 255} gives
// 0xF80F as RGBA4444 (top 4 bits of each channel) and 0xFC00 as RGB565 (top 5, 6 and 5 bits, alpha
// dropped).
uint16_t Packed16(Rgba c, bool rgba4444) {
  return rgba4444 ? uint16_t((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | c.a >> 4)
                  : uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

// The RAM image the fixture formulas call for.
void ExpectImage(const Row& row, const CTexture& t) {
  const FixtureCase& f = row.file;
  ASSERT_TRUE(t.mInRAM);
  EXPECT_EQ(row.palType, t.mInfo.palType);
  EXPECT_EQ(f.width, t.mInfo.width);
  EXPECT_EQ(f.height, t.mInfo.height);
  // Direct colour has no palette and no row padding: colour type 6 keeps 4 bytes a pixel and type
  // 2 keeps 3. Pixel (2, 1) of the 5-wide rgb.png starts at (1 * 5 + 2) * 3 = 21, and only the
  // first `channels` bytes of Sample are compared.
  if (row.palType == PAL_NONE) {
    const int channels = f.type == 6 ? 4 : 3;
    EXPECT_EQ(channels == 4 ? uint32_t(PF_RGBA8888) : uint32_t(PF_RGB888), t.mInfo.pixelFormat);
    EXPECT_EQ(nullptr, t.mpPalette);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const Rgba s = texturetest::Sample(x, y);
        const uint8_t want[] = {s.r, s.g, s.b, s.a};
        ASSERT_EQ(0, std::memcmp(want, t.mpImage + (y * f.width + x) * channels, channels)) << x << "," << y;
      }
    return;
  }
  // The palette format follows the file: any tRNS entry means RGBA4444 with alpha, none means
  // RGB565.
  const bool rgba4444 = f.trns > 0;
  EXPECT_EQ(rgba4444 ? uint32_t(PF_RGBA4444) : uint32_t(PF_RGB565), t.mInfo.pixelFormat);
  // The entry count comes from the description and can exceed the file's PLTE count. Every slot
  // past f.palette must pack to 0; p4t.png has 5 entries, so slots 5 onwards compare against 0.
  const int entries = t.mInfo.GetNumPaletteEntries();
  for (int i = 0; i < entries; ++i) {
    const Rgba c = i < f.palette ? texturetest::PaletteEntry(i, f.trns) : Rgba{0, 0, 0, 0};
    uint16_t stored;
    // memcpy reads the 16-bit entry without assuming the byte pointer is aligned.
    std::memcpy(&stored, t.mpPalette + 2 * i, 2);
    ASSERT_EQ(Packed16(c, rgba4444), stored) << "palette entry " << i;
  }
  // Unpacked rows hold one index per byte; the others keep the file's depth.
  const int bits = row.palType == PAL_PALETTE8 ? 8 : f.depth;
  // No padding between rows: p4t.png, 6 pixels at 4 bits, gives 3 bytes a row; p2.png, 8 pixels at
  // 2 bits, gives 2.
  const int stride = f.width * bits / 8;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const int bit = x * bits;
      // Indices are packed from the most significant bit. With 2 bits and x = 1, bit is 2, so the
      // byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
      const int index = (t.mpImage[y * stride + bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
      ASSERT_EQ(texturetest::PaletteIndex(x, y, f.palette, f.depth), index) << x << "," << y;
    }
}

}  // namespace

TEST_F(TexturePNG, EveryKindReadsOrIsRefusedBeforeAnyRow) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(testing::Message() << row.file.name << (row.unpack ? " unpacked" : ""));
    Host::ClearCapturedAsserts();
    // Constructed before the texture, so the whole load runs while it is alive.
    const memtest::PeakGrowth peak;
    CTexturePNG texture(texturetest::Folder() + row.file.name, false, true, row.unpack);
    // No file, hostile or not, makes the load take more than a few megabytes on the way.
    EXPECT_GE(peak.Kb(), 0) << "the peak resident size cannot be measured here";
    // 16 MB at most. huge.png declares 100000 x 100000 RGB, which would be 30,000,000,000 bytes if
    // its header were believed.
    EXPECT_LT(peak.Kb(), 16 * 1024);
    const std::vector<std::string> asserts = Host::CapturedAsserts();
    if (row.palType != 0) {
      // The streamed front() is only evaluated when the expectation fails, which is exactly when
      // the vector is not empty.
      EXPECT_TRUE(asserts.empty()) << asserts.front();
      ExpectImage(row, texture);
      continue;
    }
    // A refusal keeps neither a RAM image nor a block.
    EXPECT_FALSE(texture.mInRAM);
    EXPECT_EQ(nullptr, texture.mpRAMData);
    // The refusal, after any report of the description itself (a low-bit width that does
    // not fill whole bytes).
    ASSERT_FALSE(asserts.empty());
    EXPECT_NE(std::string::npos, asserts.back().find(row.report)) << asserts.back();
    // The captured text carries the source path, so the refusal must be raised inside the PNG
    // loader itself.
    EXPECT_NE(std::string::npos, asserts.back().find("in Sparvo2D/Src/CTexturePNG")) << asserts.back();
  }
}

// The two files differ only in Adam7 interlacing, so the whole RAM block, palette and pixels, must
// match byte for byte.
TEST_F(TexturePNG, InterlacedFilesReadLikeProgressiveOnes) {
  ASSERT_TRUE(texturetest::MakePNGs({{"prog.png", 3, 4, 6, 5, 9, 9, false}, {"adam7.png", 3, 4, 6, 5, 9, 9, true}}));
  CTexturePNG progressive(texturetest::Folder() + "prog.png", false, true, false);
  CTexturePNG interlaced(texturetest::Folder() + "adam7.png", false, true, false);
  ASSERT_TRUE(progressive.mInRAM && interlaced.mInRAM);
  // Equal sizes first, so the memcmp below reads within both blocks.
  ASSERT_EQ(progressive.mInfo.GetTotalSize(), interlaced.mInfo.GetTotalSize());
  EXPECT_EQ(0, std::memcmp(progressive.mpRAMData, interlaced.mpRAMData, progressive.mInfo.GetTotalSize()));
}

TEST_F(TexturePNG, LoadedThroughTheCacheItDrawsTheFileAsItIs) {
  texturetest::InitContext();
  // Tied to row 5 of Rows(); the next line stops the test if the table's order changes.
  const FixtureCase& f = Rows()[5].file;  // 4-bit, 5 entries, 3 with tRNS alpha
  ASSERT_EQ("p4t.png", f.name);
  boost::shared_ptr<CTexture> texture =
      CTextureManager::Instance()->load(texturetest::Folder() + f.name, true, false, false);
  ASSERT_TRUE(texture);
  EXPECT_FALSE(texture->mInRAM);  // dropped after the upload
  EXPECT_EQ(uint32_t(PAL_PALETTE4), texture->mInfo.palType);
  texturetest::DrawTexture(texture->mTextureId);
  const gltest::Image frame = gltest::SaveFrame("TexturePNG_p4_trns");
  texturetest::ExpectEveryPixel(frame, f.width, f.height, [&](int x, int y) {
    const Rgba c = texturetest::PaletteEntry(texturetest::PaletteIndex(x, y, f.palette, f.depth), f.trns);
    // 4 bits a channel, expanded by GL to n × 17; alpha 0 is discarded.
    return (c.a >> 4) == 0 ? Rgba{0, 0, 0, 254}
                           : Rgba{uint8_t((c.r >> 4) * 17), uint8_t((c.g >> 4) * 17), uint8_t((c.b >> 4) * 17),
                                  uint8_t((c.a >> 4) * 17)};
  });
}
