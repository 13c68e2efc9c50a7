// Textures: the RAM block, and uploads to Mesa read back through a drawn quad, texel for
// texel, for every palette kind and pixel format, directly, as OES paletted textures and
// depalettised (the paletted formats hidden from the query).
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <Sparvo2D/CTexture.h>
#include "GLCallCounter.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "texture/TextureTestSupport.h"

namespace Host = Plovix::Tessel::Host;
using gltest::Rgba;

namespace {

// Colours each format holds exactly, so GL's expansion to 8 bits is known: 4-bit channels
// are multiples of 17, 5- and 6-bit channels 0 or full.
Rgba Colour(uint32_t format, int i) {
  switch (format) {
    case PF_RGBA4444:
      return Rgba{uint8_t(i * 5 % 16 * 17), uint8_t((i * 3 + 1) % 16 * 17), uint8_t((i * 7 + 2) % 16 * 17),
                  uint8_t((i * 11 + 4) % 16 * 17)};
    case PF_RGB565: return Rgba{uint8_t(i & 1 ? 255 : 0), uint8_t(i & 2 ? 255 : 0), uint8_t(i & 4 ? 255 : 0), 255};
    case PF_RGBA8888:
      return Rgba{uint8_t(37 * i + 11), uint8_t(91 * i + 7), uint8_t(53 * i + 29),
                  uint8_t(i % 5 == 3 ? 0 : (71 * i + 13) | 1)};
    default: return Rgba{uint8_t(37 * i + 11), uint8_t(91 * i + 7), uint8_t(53 * i + 29), 255};
  }
}

void Store(uint32_t format, Rgba c, unsigned char* at) {
  uint16_t v = 0;
  switch (format) {
    case PF_RGBA4444:
      v = uint16_t((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | c.a >> 4);
      std::memcpy(at, &v, 2);
      break;
    case PF_RGB565:
      v = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
      std::memcpy(at, &v, 2);
      break;
    case PF_RGBA8888: at[0] = c.r, at[1] = c.g, at[2] = c.b, at[3] = c.a; break;
    default: at[0] = c.r, at[1] = c.g, at[2] = c.b; break;
  }
}

int Bits(uint32_t palType) {
  switch (palType) {
    case PAL_PALETTE1: return 1;
    case PAL_PALETTE2: return 2;
    case PAL_PALETTE4: return 4;
    default: return 8;
  }
}

int Index(int x, int y, int entries) { return (x * 3 + y * 5 + 1) % entries; }

// Fills a texture's RAM image from the formulas above.
void Fill(CTexture& t) {
  const tImageInfo& info = t.mInfo;
  const int bpe = info.GetBytesPerEntry();
  if (info.palType == PAL_NONE) {
    for (int y = 0; y < info.height; ++y)
      for (int x = 0; x < info.width; ++x)
        Store(info.pixelFormat, Colour(info.pixelFormat, Index(x, y, 64)), t.mpImage + (y * info.width + x) * bpe);
    return;
  }
  const int entries = info.GetNumPaletteEntries();
  for (int i = 0; i < entries; ++i) Store(info.pixelFormat, Colour(info.pixelFormat, i), t.mpPalette + i * bpe);
  const int bits = Bits(info.palType);
  std::memset(t.mpImage, 0, info.GetImageSize());
  for (int y = 0; y < info.height; ++y)
    for (int x = 0; x < info.width; ++x) {
      const int bit = (y * info.width + x) * bits;
      t.mpImage[bit / 8] |= Index(x, y, entries) << (8 - bits - bit % 8);
    }
}

Rgba Expected(const tImageInfo& info, int x, int y) {
  const int entries = info.palType == PAL_NONE ? 64 : info.GetNumPaletteEntries();
  const Rgba c = Colour(info.pixelFormat, Index(x, y, entries));
  return c.a == 0 ? Rgba{0, 0, 0, 254} : c;  // discarded by the alpha test: the cleared frame shows
}

struct Kind {
  uint32_t palType;
  int width, height;
  const char* name;
};
const Kind kKinds[] = {{PAL_NONE, 5, 3, "direct"},  // odd width: rows of 15, 10 and 20 bytes
                       {PAL_PALETTE1, 8, 3, "pal1"},
                       {PAL_PALETTE2, 8, 3, "pal2"},
                       {PAL_PALETTE4, 6, 3, "pal4"},
                       {PAL_PALETTE8, 5, 3, "pal8"}};
const uint32_t kFormats[] = {PF_RGBA4444, PF_RGB565, PF_RGBA8888, PF_RGB888};

// Uploads every kind and format and compares every texel; `compressed` says whether the
// 4- and 8-bit palettes are expected to reach GL as OES paletted textures.
void UploadEveryFormat(bool compressed, const char* tag) {
  texturetest::InitContext();
  for (const Kind& kind : kKinds)
    for (uint32_t format : kFormats) {
      SCOPED_TRACE(testing::Message() << kind.name << " format " << format);
      tImageInfo info{kind.palType, format, kind.width, kind.height};
      CTexture texture(info, true);
      ASSERT_TRUE(texture.mInRAM);
      Fill(texture);
      Host::ClearCapturedDebug();
      gltest::ResetCalls();
      texture.InitGLTexture();
      ASSERT_NE(0u, texture.mTextureId);
      const gltest::GLCalls calls = gltest::Calls();
      const bool oes = compressed && (kind.palType == PAL_PALETTE4 || kind.palType == PAL_PALETTE8);
      EXPECT_EQ(oes ? 1 : 0, calls.compressedTexImage);
      EXPECT_EQ(oes ? 0 : 1, calls.texImage);
      char warning[80];
      std::snprintf(warning, sizeof warning, "Warning: Unsupported compressed tex image format %x, depalettizing\n",
                    info.GetGLInternalFormat());
      EXPECT_EQ(kind.palType != PAL_NONE && !oes ? 1 : 0, texturetest::Logged(warning));
      EXPECT_EQ(GL_NO_ERROR, glGetError());
      texturetest::DrawTexture(texture.mTextureId);
      const gltest::Image frame =
          gltest::SaveFrame(std::string("TextureUpload_") + tag + "_" + kind.name + "_" + std::to_string(format));
      texturetest::ExpectEveryPixel(frame, kind.width, kind.height, [&](int x, int y) { return Expected(info, x, y); });
      // The texture's own image stays as it was.
      EXPECT_EQ(kind.palType, texture.mInfo.palType);
      EXPECT_TRUE(texture.mInRAM);
    }
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

}  // namespace

TEST(TextureUpload, EveryFormatDirectOrAsOESPalettedTexture) { UploadEveryFormat(true, "oes"); }

TEST(TextureUpload, EveryFormatDepalettisedWhenGLLacksThePalettedFormats) {
  std::vector<GLint> paletted;
  for (GLint f = GL_PALETTE4_RGB8_OES; f <= GL_PALETTE8_RGB5_A1_OES; ++f) paletted.push_back(f);
  gltest::HideCompressedFormats(paletted);
  UploadEveryFormat(false, "expanded");
}

TEST(TextureUpload, RamBlockHoldsThePaletteBeforeThePixels) {
  tImageInfo paletted{PAL_PALETTE4, PF_RGB565, 8, 4};
  CTexture texture(paletted, true);
  ASSERT_TRUE(texture.mInRAM);
  EXPECT_EQ(texture.mpRAMData, texture.mpPalette);
  EXPECT_EQ(texture.mpRAMData + 32, texture.mpImage);
  for (int i = 0; i < paletted.GetTotalSize(); ++i) ASSERT_EQ(0, texture.mpRAMData[i]);
  tImageInfo direct{PAL_NONE, PF_RGB888, 2, 2};
  texture.InitRAMTexture(direct, false);
  EXPECT_EQ(nullptr, texture.mpPalette);
  EXPECT_EQ(texture.mpRAMData, texture.mpImage);
  texture.DeleteRAMTexture();
  EXPECT_FALSE(texture.mInRAM);
  EXPECT_EQ(nullptr, texture.mpRAMData);
  EXPECT_EQ(2, texture.mInfo.width);  // the description stays
  texture.DeleteRAMTexture();         // nothing to do
  EXPECT_TRUE(Host::CapturedAsserts().empty());
  // A description whose size is broken leaves no RAM image instead of a short block.
  tImageInfo huge{PAL_NONE, PF_RGBA8888, 65536, 65536};
  texture.InitRAMTexture(huge, true);
  EXPECT_FALSE(texture.mInRAM);
  EXPECT_EQ(nullptr, texture.mpRAMData);
  EXPECT_TRUE(texturetest::Asserted("CTexture::InitRAMTexture - no image of 65536 x 65536"));
}

TEST(TextureUpload, DepalettisingTakesIndicesFromTheTopBits) {
  tImageInfo info{PAL_PALETTE1, PF_RGB888, 8, 1};
  CTexture texture(info, true);
  const unsigned char palette[] = {0, 0, 0, 255, 255, 255};
  std::memcpy(texture.mpPalette, palette, sizeof palette);
  texture.mpImage[0] = 0xA5;
  tImageInfo out;
  unsigned char* pixels = texture.ConvertImageToNoPalette(&out);
  ASSERT_NE(nullptr, pixels);
  EXPECT_EQ(PAL_NONE, out.palType);
  EXPECT_EQ(PF_RGB888, out.pixelFormat);
  const int white[] = {1, 0, 1, 0, 0, 1, 0, 1};
  for (int x = 0; x < 8; ++x)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(white[x] ? 255 : 0, pixels[x * 3 + c]) << x;
  delete[] pixels;
  EXPECT_EQ(1, texturetest::Logged("Depalettizing a PAL_PALETTE1\n"));
  // Nothing to expand in a direct-colour image.
  tImageInfo direct{PAL_NONE, PF_RGB888, 2, 2};
  CTexture plain(direct, true);
  delete[] plain.ConvertImageToNoPalette(&out);
  EXPECT_TRUE(texturetest::Asserted("ConvertImageToNoPalette: image already non-paletted"));
}

TEST(TextureUpload, WithoutARamImageOnlyTheNameIsMade) {
  texturetest::InitContext();
  // A paletted description with no RAM image: the expander must not run on the missing palette.
  CTexture texture;
  texture.mInfo = tImageInfo{PAL_PALETTE2, PF_RGBA8888, 8, 8};
  gltest::ResetCalls();
  Host::ClearCapturedDebug();
  texture.InitGLTexture();
  EXPECT_NE(0u, texture.mTextureId);
  EXPECT_TRUE(glIsTexture(texture.mTextureId));
  EXPECT_EQ(0, gltest::Calls().textureUploads());
  EXPECT_EQ(0, texturetest::Logged("Depalettizing a PAL_PALETTE2\n"));
  EXPECT_TRUE(texturetest::Asserted("CTexture::InitGLTexture - image not in RAM"));
  // A new upload replaces the earlier GL texture.
  const uint32_t first = texture.mTextureId;
  tImageInfo info{PAL_NONE, PF_RGBA8888, 2, 2};
  texture.InitRAMTexture(info, true);
  texture.InitGLTexture();
  EXPECT_NE(0u, texture.mTextureId);
  EXPECT_FALSE(first != texture.mTextureId && glIsTexture(first));
  const uint32_t name = texture.mTextureId;
  texture.DeleteGLTexture();
  EXPECT_EQ(0u, texture.mTextureId);
  EXPECT_FALSE(glIsTexture(name));
}
