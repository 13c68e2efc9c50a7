// A decoded picture as a person sees it: the second picture of the 320x240 fixture converted to
// BGRA through the decoder object's request record, against a reviewed PNG kept beside the
// fixtures. A mismatch (or VELVIK_WRITE_PNG=path) writes the picture out as PNG for review.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "VelvikDecompressor.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

bool WritePng(const std::string& path, const std::vector<uint32_t>& bgra, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), width * 4, nullptr) != 0;
}

std::vector<uint32_t> ReadPng(const std::string& path, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
    png_image_free(&image);
    return {};
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(width * height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), width * 4, nullptr)) return {};
  return pixels;
}

TEST(PictureTest, DecodedPictureMatchesTheReviewedPng) {
  const int width = 320, height = 240;
  auto tags = ReadFlvVideoTags(FixturePath("size5_320x240.flv"));
  ASSERT_GE(tags.size(), 2u);
  CountingAllocator allocator;
  VelvikVideoDecompressor decoder(&allocator);
  std::vector<uint32_t> pixels(width * height);
  for (int i = 0; i < 2; ++i) {
    uint32_t w = width, h = height;
    IVideoDecompressDataStruct r{};
    r.mpData = tags[i].data();
    r.mDataSize = static_cast<uint32_t>(tags[i].size());
    r.mpWidth = &w;
    r.mpHeight = &h;
    r.mpTargetPixels = pixels.data();
    r.mTargetStride = width * 4;
    ASSERT_EQ(1, decoder.DecompressFrame(&r)) << "picture " << i;
  }
  // The image is what the blits give.
  std::vector<uint32_t> row(width);
  IVideoBlitTo32Struct blit{0, 100, width, row.data()};
  EXPECT_EQ(1, decoder.BlitTo32(&blit));
  EXPECT_EQ(0, memcmp(row.data(), &pixels[100 * width], width * 4));

  if (const char* out = getenv("VELVIK_WRITE_PNG")) { ASSERT_TRUE(WritePng(out, pixels, width, height)); }
  std::vector<uint32_t> reviewed = ReadPng(FixturePath("size5_320x240_picture1.png"), width, height);
  ASSERT_EQ(pixels.size(), reviewed.size()) << "missing or unreadable reference PNG";
  if (pixels != reviewed) {
    const std::string path =
        std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/size5_320x240_picture1.actual.png";
    WritePng(path, pixels, width, height);
    ADD_FAILURE() << "picture differs from the reviewed PNG; this decoding is in " << path;
  }
}

}  // namespace
