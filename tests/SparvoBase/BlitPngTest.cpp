// PNG loading: every colour type and bit depth against ImageMagick's decoding and, for the
// 8-bit files, libpng's simplified API; the failures leave the buffer as it was.
#include <gtest/gtest.h>

#include <png.h>
#include <cstring>
#include <fstream>
#include <sstream>

#include <SparvoBase/BlitBuffer.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PX_PNG_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Puts a fixture into the device and returns its logical path.
std::string Install(const std::string& name, const std::string& bytes) {
  const std::string logical = "/PX/Bulk/Art/" + name;
  pxtest::WriteFile(logical, bytes);
  return logical;
}

std::string Pixels(const CBlitBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.pixels), static_cast<size_t>(b.pitch) * b.height);
}

// 16-bit little-endian samples, each rounded to the nearest of 256 levels (v / 257).
std::string Rounded(const std::string& samples) {
  std::string out;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const unsigned v = static_cast<unsigned char>(samples[i]) | static_cast<unsigned char>(samples[i + 1]) << 8;
    out.push_back(static_cast<char>((v * 2 + 257) / 514));
  }
  return out;
}

std::string SimplifiedBgra(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return "";
  image.format = PNG_FORMAT_BGRA;
  std::string out(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, &out[0], 0, nullptr)) return "";
  return out;
}
}  // namespace

TEST(BlitPng, EveryColourTypeDecodesToBgra) {
  struct Case {
    const char* name;
    bool sixteen;  // 16-bit channels: rounded to 8 bits; libpng's simplified API would take them as linear
  } cases[] = {{"grey1", false},      {"grey8", false},      {"grey16", true},
               {"greyalpha8", false}, {"rgb8", false},       {"rgb16", true},
               {"rgba8", false},      {"rgba16", true},      {"rgba8interlaced", false},
               {"palette", false},    {"palettetrns", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = Fixture(std::string(c.name) + ".png");
    const std::string magick =
        c.sixteen ? Rounded(Fixture(std::string(c.name) + ".bgra16")) : Fixture(std::string(c.name) + ".bgra");
    ASSERT_FALSE(png.empty());
    CBlitBuffer b;
    b.createFromPng(Install(std::string(c.name) + ".png", png));
    ASSERT_EQ(kPixelFormatARGB8888, b.format);
    EXPECT_EQ(13, b.width);
    EXPECT_EQ(7, b.height);
    EXPECT_EQ(52, b.pitch);
    // ImageMagick writes a fully transparent pixel as transparent black; compare those by alpha.
    std::string ours = Pixels(b), theirs = magick;
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); i += 4) {
      if (theirs[i + 3] == 0 && ours[i + 3] == 0) {
        std::memset(&ours[i], 0, 3);
        std::memset(&theirs[i], 0, 3);
      }
    }
    EXPECT_EQ(theirs, ours);
    if (!c.sixteen) { EXPECT_EQ(SimplifiedBgra(png), Pixels(b)); }
  }
}

TEST(BlitPng, RgbGetsOpaqueAlphaWithBlueFirst) {
  CBlitBuffer b;
  b.createFromPng(Install("rgb8.png", Fixture("rgb8.png")));
  ASSERT_EQ(kPixelFormatARGB8888, b.format);
  const std::string rgba = Fixture("rgba8.bgra");  // the same colours, with alpha
  for (int i = 0; i < b.width * b.height; ++i) {
    EXPECT_EQ(255, b.pixels[4 * i + 3]);
    EXPECT_EQ(static_cast<unsigned char>(rgba[4 * i]), b.pixels[4 * i]) << i;
  }
}

TEST(BlitPng, FailuresLeaveTheBufferAsItWas) {
  const std::string good = Fixture("rgba8.png");
  // Cut in the middle of the image data, and a corrupted data byte (bad checksum).
  std::string corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"missing.png", "", "CBlitBuffer::createFromPng unable to open png /PX/Bulk/Art/missing.png"},
      {"text.png", "this is not a picture at all", "CBlitBuffer::createFromPng unable to read IHDR"},
      {"cut.png", good.substr(0, good.size() / 2), "CBlitBuffer::createFromPng damaged png /PX/Bulk/Art/cut.png"},
      {"corrupt.png", corrupt, "CBlitBuffer::createFromPng damaged png /PX/Bulk/Art/corrupt.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBlitBuffer b;
    b.createNew(3, 2);
    std::memset(b.pixels, 0x42, 24);
    unsigned char* before = b.pixels;
    const std::string path = c.bytes.empty() ? "/PX/Bulk/Art/" + std::string(c.name) : Install(c.name, c.bytes);
    Host::ClearCapturedDebug();
    b.createFromPng(path);
    EXPECT_EQ(3, b.width);
    EXPECT_EQ(2, b.height);
    EXPECT_EQ(12, b.pitch);
    EXPECT_EQ(before, b.pixels);
    EXPECT_EQ(std::string(24, 0x42), Pixels(b));
    auto lines = Host::CapturedDebug();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(c.message, lines.back().text);
    EXPECT_EQ(0x180, lines.back().module);
    EXPECT_EQ(kDbgLvlImportant, lines.back().level);
  }
  CBlitBuffer fresh;
  fresh.createFromPng("/PX/Bulk/Art/missing.png");
  EXPECT_EQ(0, fresh.format);
}
