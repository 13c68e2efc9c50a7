// Textures: parameters and the hardware descriptor, level slots, mip chains and the
// once-per-process 8888 decision (each flag case in its own process).
#include <gtest/gtest.h>

#include <cstring>

#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "TextureTestSupport.h"
#include "pxgpu/DataConvert.h"
#include "pxgpu/host/GpuSimControl.h"

namespace {

using namespace tg4test;

// GL texture parameter names, passed unchanged to SetParameter and GetParameterv; the crop
// rectangle takes four values where the others take one.
constexpr uint32_t kMinFilter = 0x2801, kMagFilter = 0x2800, kWrapS = 0x2802, kWrapT = 0x2803, kGenerateMipmap = 0x8191,
                   kCropRect = 0x8B9D;

// Sends one integer by address with EGL_DATATYPE_INT and returns SetParameter's result, which is 1
// when the value is taken and 0 when it is refused.
int Set(EGL::Texture* t, uint32_t pname, int32_t value) { return t->SetParameter(pname, &value, EGL_DATATYPE_INT); }

TEST(Texture, DefaultsAndDescriptorBitsOfEveryFilterAndWrap) {
  TextureHolder t;
  const uint8_t* d = t->GetDescriptor();
  EXPECT_EQ(0x01 | 4 << 1, d[4]);  // linear magnification, nearest-mipmap-linear minification
  EXPECT_EQ(0x00, d[5]);
  // Byte 1 reads 0xF0 before any level exists; creating level 0 sets it to 0 (see
  // LevelZeroFillsTheDescriptor).
  EXPECT_EQ(0xF0, d[1]);
  int32_t v = 0;
  EXPECT_EQ(1, t->GetParameterv(kMinFilter, &v));
  EXPECT_EQ(0x2702, v);

  // Each case sets one parameter and checks only the masked bits of one descriptor byte: the
  // magnification filter is bit 0 of byte 4, the minification filter is bits 1 to 3 of byte 4 (six
  // values, 0 to 5), wrap S is bits 4 and 5 of byte 5, and wrap T is bits 0 and 1 of byte 5. For
  // both wraps, 0x2901, 0x812F and 0x8370 map to 0, 1 and 2.
  const struct {
    uint32_t pname;
    int32_t value;
    int byte;
    uint8_t mask, bits;
  } cases[] = {
      {kMagFilter, 0x2600, 4, 0x01, 0x00},   {kMagFilter, 0x2601, 4, 0x01, 0x01},
      {kMinFilter, 0x2600, 4, 0x0E, 0 << 1}, {kMinFilter, 0x2601, 4, 0x0E, 1 << 1},
      {kMinFilter, 0x2700, 4, 0x0E, 2 << 1}, {kMinFilter, 0x2701, 4, 0x0E, 3 << 1},
      {kMinFilter, 0x2702, 4, 0x0E, 4 << 1}, {kMinFilter, 0x2703, 4, 0x0E, 5 << 1},
      {kWrapS, 0x2901, 5, 0x30, 0x00},       {kWrapS, 0x812F, 5, 0x30, 0x10},
      {kWrapS, 0x8370, 5, 0x30, 0x20},       {kWrapT, 0x2901, 5, 0x03, 0x00},
      {kWrapT, 0x812F, 5, 0x03, 0x01},       {kWrapT, 0x8370, 5, 0x03, 0x02},
  };
  for (const auto& c : cases) {
    // A fresh texture per case, so bits set by an earlier case cannot satisfy a later check.
    TextureHolder fresh;
    Set(fresh.texture, kWrapS, 0x8370);  // the other wrap field must survive
    Set(fresh.texture, kWrapT, 0x812F);
    ASSERT_EQ(1, Set(fresh.texture, c.pname, c.value));
    EXPECT_EQ(c.bits, fresh->GetDescriptor()[c.byte] & c.mask) << std::hex << c.pname << " " << c.value;
    // Wrap T was preset to 0x812F (field value 1), so changing wrap S must leave bits 0 and 1 at
    // 0x01; likewise wrap S was preset to 0x8370 (0x20), which must survive a wrap T change.
    if (c.pname == kWrapS) { EXPECT_EQ(0x01, fresh->GetDescriptor()[5] & 0x03); }
    if (c.pname == kWrapT) { EXPECT_EQ(0x20, fresh->GetDescriptor()[5] & 0x30); }
    int32_t back = 0;
    // The getter returns the count of values written, 1 here, and gives back the GL value exactly
    // as it was set.
    EXPECT_EQ(1, fresh->GetParameterv(c.pname, &back));
    EXPECT_EQ(c.value, back);
  }
}

TEST(Texture, UnknownNamesAndValuesChangeNothing) {
  TextureHolder t;
  uint8_t before[16];
  memcpy(before, t->GetDescriptor(), 16);
  // Each of these is out of range for its parameter, or is an unknown name, so each must return 0
  // and leave all 16 descriptor bytes as copied above.
  const std::pair<uint32_t, int32_t> refused[] = {
      {kMagFilter, 0x2700}, {kMinFilter, 0x2704}, {kWrapS, 0x2900}, {kWrapT, 0}, {0x1234, 0x2601}};
  for (auto [pname, value] : refused) EXPECT_EQ(0, Set(t.texture, pname, value)) << std::hex << pname;
  EXPECT_EQ(0, t->SetParameter(kMagFilter, nullptr, EGL_DATATYPE_INT));
  EXPECT_EQ(0, memcmp(before, t->GetDescriptor(), 16));
  int32_t v = 0;
  EXPECT_EQ(0, t->GetParameterv(0x1234, &v));
  // Generate-mipmap is stored as a boolean, so a set value of 5 reads back as 1.
  EXPECT_EQ(1, Set(t.texture, kGenerateMipmap, 5));
  EXPECT_EQ(1, t->GetParameterv(kGenerateMipmap, &v));
  EXPECT_EQ(1, v);
}

TEST(Texture, ValuesArriveThroughTheCallersDataType) {
  TextureHolder t;
  // The float 9729.0 must be converted to the integer 0x2601 before it is checked.
  const float linear = float(0x2601);
  EXPECT_EQ(1, t->SetParameter(kMagFilter, &linear, EGL_DATATYPE_FLOAT));
  Set(t.texture, kWrapT, 0x812F);
  // In fixed point, 16.16, this is 0x2901.0, so wrap T changes from 0x812F back to repeat and its
  // field goes to 0.
  const int32_t repeat = 0x2901 << 16;
  EXPECT_EQ(1, t->SetParameterv(kWrapT, &repeat, EGL_DATATYPE_FIXED));
  EXPECT_EQ(0x00, t->GetDescriptor()[5] & 0x03);

  // Each float is truncated toward zero on the way in: 1.5 becomes 1, 32.9 becomes 32, and -64
  // stays -64.
  const float crop[4] = {1.5f, 2.0f, -64.0f, 32.9f};
  EXPECT_EQ(1, t->SetParameterv(kCropRect, crop, EGL_DATATYPE_FLOAT));
  int32_t back[4] = {};
  EXPECT_EQ(4, t->GetParameterv(kCropRect, back));
  EXPECT_EQ((std::vector<int32_t>{1, 2, -64, 32}), std::vector<int32_t>(back, back + 4));
  EXPECT_EQ(1, t->SetParameterv(kCropRect, nullptr, EGL_DATATYPE_INT));
  // An unknown data type is refused even when the parameter and its values are valid.
  EXPECT_EQ(0, t->SetParameterv(kCropRect, crop, 99));
}

TEST(Texture, LevelZeroFillsTheDescriptor) {
  TextureHolder t;
  // Arguments are flag, level, format, type, width and height; this makes a 300 by 20 level 0
  // stored as 565.
  ASSERT_NE(nullptr, t->CreateLevel(1, 0, kRgb, kUShort565, 300, 20));
  const uint8_t* d = t->GetDescriptor();
  EXPECT_EQ(0x80, d[0]);
  // Bytes 8 to 15 are little-endian: 0x012C is the width 300, 0x0014 is the height 20, and the
  // last four bytes are kWordRGB565 (0x21050094).
  const uint8_t size[] = {0x2C, 0x01, 0x14, 0x00, 0x94, 0x00, 0x05, 0x21};
  EXPECT_EQ(0, memcmp(size, d + 8, 8));
  EXPECT_EQ(0x00, d[1]);                                 // no mip levels yet
  EXPECT_EQ(nullptr, t->CreateLevel(0, 0, 0, 0, 0, 0));  // 0 x 0 releases
  EXPECT_EQ(nullptr, t->GetLevel(0));
  EXPECT_EQ(0x00, d[0]);
  const uint8_t zero[8] = {};
  EXPECT_EQ(0, memcmp(zero, d + 8, 8));
  // Level 16 is past the slots the texture holds.
  EXPECT_EQ(nullptr, t->CreateLevel(0, 16, kRgb, kUByte, 4, 4));
  // A sized RGBA8 format cannot take 565 data, so the pair is refused.
  EXPECT_EQ(nullptr, t->CreateLevel(0, 1, kRgba8, kUShort565, 4, 4));
  EXPECT_EQ(nullptr, t->GetLevel(1));  // a failed creation leaves the slot empty
  // A failed assignment keeps its empty level object.
  EXPECT_EQ(nullptr, t->AssignLevel(nullptr, 0, 2, kRgb, kUByte, 4, 4, 0, 0));
  // AssignLevel returned null here, yet slot 2 now holds a level whose width is 0.
  ASSERT_NE(nullptr, t->GetLevel(2));
  EXPECT_EQ(0, t->GetLevel(2)->GetWidth());
}

// Each chain gives the first CreateLevel argument, the size of level 0, the expected sizes of
// levels 1 and up, and the count expected in the top nibble of descriptor bytes 1 and 7.
struct Chain {
  int flag, width, height;
  std::vector<std::pair<int, int>> levels;  // levels 1, 2, ...
  int maxLevel;
};

TEST(Texture, MipChainsStopAtTheFirstOddOrIndivisibleLevel) {
  const Chain chains[] = {
      {0, 64, 16, {{32, 8}, {16, 4}, {8, 2}, {4, 1}}, 4},
      {1, 64, 96, {{32, 48}, {16, 24}, {8, 12}, {4, 6}}, 4},
      {0, 64, 96, {{32, 48}, {16, 24}, {8, 12}, {4, 6}, {2, 3}}, 5},
      {0, 5, 4, {}, 0},
      {0,
       8192,
       8192,
       {{4096, 4096},
        {2048, 2048},
        {1024, 1024},
        {512, 512},
        {256, 256},
        {128, 128},
        {64, 64},
        {32, 32},
        {16, 16},
        {8, 8},
        {4, 4},
        {2, 2},
        {1, 1}},
       12},
  };
  for (const Chain& c : chains) {
    TextureHolder t;
    ASSERT_NE(nullptr, t->CreateLevel(c.flag, 0, kAlpha, kUByte, c.width, c.height));
    // A stale level in the slot where the chain ends is removed.
    int end = int(c.levels.size()) + 1;
    t->CreateLevel(0, end, kAlpha, kUByte, 1, 1);
    EXPECT_EQ(1, t->GenerateMipmap());
    for (size_t k = 0; k < c.levels.size(); ++k) {
      const EGL::TextureLevel* level = t->GetLevel(int(k) + 1);
      ASSERT_NE(nullptr, level) << c.width << "x" << c.height << " level " << k + 1;
      EXPECT_EQ(c.levels[k], std::make_pair(level->GetWidth(), level->GetHeight()));
    }
    EXPECT_EQ(nullptr, t->GetLevel(end));
    // For 64 by 16 the expected value is 4 << 4 = 0x40; byte 7 shares this top nibble.
    EXPECT_EQ(c.maxLevel << 4, t->GetDescriptor()[1]);
    EXPECT_EQ(c.maxLevel << 4, t->GetDescriptor()[7] & 0xF0);
  }
  // With no level 0 there is nothing to halve, so GenerateMipmap reports failure.
  TextureHolder empty;
  EXPECT_EQ(0, empty->GenerateMipmap());
}

TEST(Texture, MipLevelsAverageTheLevelAbove) {
  TextureHolder t;
  ASSERT_NE(nullptr, t->CreateLevel(0, 0, kRgba8, kUByte, 4, 4));
  uint8_t pixels[16][4];
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 4; ++ch) pixels[i][ch] = uint8_t(i * 10 + ch);
  ASSERT_EQ(1, t->GetLevel(0)->CopyBits(pixels, kRgba, kUByte, 4, 0, 0, 4, 4));
  ASSERT_EQ(1, t->GenerateMipmap());
  const EGL::TextureLevel* half = t->GetLevel(1);
  ASSERT_NE(nullptr, half);
  // Texel (1, 0) of level 1 averages texels 2, 3, 6 and 7 of level 0.
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ((20 + 30 + 60 + 70) * 10 / 40 + ch, StoredTexel(half, 1, 0)[ch]);
  const EGL::TextureLevel* one = t->GetLevel(2);
  ASSERT_NE(nullptr, one);
  // Level 1's red values are 25, 45, 105 and 125, and their average is 300 / 4 = 75.
  EXPECT_EQ(75 + 0, StoredTexel(one, 0, 0)[0]);
  // A 4 by 4 level 0 yields levels 1 (2 by 2) and 2 (1 by 1), so the count is 2.
  EXPECT_EQ(2 << 4, t->GetDescriptor()[1]);
}

TEST(Texture, CheckMaxLevelWantsExactHalvesInTheSameFormat) {
  TextureHolder t;
  t->CreateLevel(0, 0, kRgb, kUByte, 16, 16);
  t->CreateLevel(0, 1, kRgb, kUByte, 8, 8);
  t->CreateLevel(0, 2, kRgb, kUByte, 4, 4);
  // 16, 8 and 4 form an exact halving chain in one format, so the count is 2.
  EXPECT_EQ(2 << 4, t->GetDescriptor()[1]);
  // Once level 2 has a different format, the chain ends at level 1.
  t->CreateLevel(0, 2, kAlpha, kUByte, 4, 4);
  EXPECT_EQ(1 << 4, t->GetDescriptor()[1]);
  // 7 is not half of 16, so even level 1 breaks the chain.
  t->CreateLevel(0, 1, kRgb, kUByte, 8, 7);
  EXPECT_EQ(0, t->GetDescriptor()[1]);
}

// The 8888 decision: one test per process, as the flag is decided once.
TEST(TextureFlag, WithoutAFlagFileRgbaBytesBecome4444UntilTheProcessEnds) {
  PX_TEST_ALONE_IN_PROCESS();  // the texture-flag decision is taken once for the process
  TextureHolder t;
  // With no flag file, unsized RGBA bytes are stored at 2 bytes per texel; the sized RGBA8 format
  // keeps 4.
  EXPECT_EQ(2, t->CreateLevel(0, 0, kRgba, kUByte, 4, 4)->GetBytesPerTexel());
  EXPECT_EQ(4, t->CreateLevel(0, 1, kRgba8, kUByte, 4, 4)->GetBytesPerTexel());
  // The file appears only after the decision has been made, so it must not change the stored
  // format.
  pxtest::WriteFile("/tmp/ogl_8888to8888", "");
  EXPECT_EQ(kWordRGBA4444, t->CreateLevel(0, 2, kRgba, kUByte, 8, 8)->GetFormatWord());
  // 0 records the process's decision that no flag file was found.
  EXPECT_EQ(0, EGL::gUseTextureOriginalSize);
}

TEST(TextureFlag, TheFlagsFolderFileKeepsEightBits) {
  PX_TEST_ALONE_IN_PROCESS();  // the texture-flag decision is taken once for the process
  // The flag file is written before the first texture, so the first unsized RGBA level decides
  // with the file present.
  pxtest::WriteFile("/flags/ogl_8888to8888", "");
  TextureHolder t;
  EXPECT_EQ(kWordRGBA8888, t->CreateLevel(0, 0, kRgba, kUByte, 4, 4)->GetFormatWord());
  EXPECT_EQ(1, EGL::gUseTextureOriginalSize);
}

TEST(TextureFlag, TheTmpFileKeepsEightBits) {
  PX_TEST_ALONE_IN_PROCESS();  // the texture-flag decision is taken once for the process
  pxtest::WriteFile("/tmp/ogl_8888to8888", "");
  TextureHolder t;
  // -1 means the decision has not been made yet; only an unsized RGBA level with byte data
  // triggers it.
  EXPECT_EQ(-1, EGL::gUseTextureOriginalSize);
  t->CreateLevel(0, 0, kRgba8, kUByte, 4, 4);  // not the pair that decides
  EXPECT_EQ(-1, EGL::gUseTextureOriginalSize);
  // When the decision is made with the file in /tmp present, RGBA bytes stay at 4 bytes per texel.
  EXPECT_EQ(4, t->CreateLevel(0, 0, kRgba, kUByte, 4, 4)->GetBytesPerTexel());
}

}  // namespace
