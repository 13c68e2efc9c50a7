// Image decoding through the player's table and timer ticks: every PNG colour type and depth
// and baseline, progressive and grey JPEGs against libpng's simplified API and TurboJPEG,
// packed by the formats' table; the queue's steps, failures and cancellation.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CountingMalloc.h"
#include "OracleTool.h"
#include "PeakMemory.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TestPlayer.h"
#include "image/ImageCodecs.h"
#include "image/ImageDecoder.h"
#include "image/ImageFixtures.h"
#include "library/SIInterface.h"

namespace {
struct Outcome {
  unsigned long id;
  int status;
};

// The player's side of image requests: targets handed out by the test, outcomes recorded.
struct ImagePlayer {
  static ImagePlayer* sCurrent;
  TestPlayer player;
  SI_ImageCallbacks callbacks{SizeKnown, Done};
  std::vector<FI_ImageInfo> sizes;
  std::vector<unsigned long> sizeIds;
  std::vector<Outcome> outcomes;
  FI_DecodeImageInfo target{0, nullptr, 4};
  bool refuse = false;  // the size-known callback answers null

  ImagePlayer() {
    sCurrent = this;
    player.mCallbackTables[kSICallbacksImage] = &callbacks;
  }
  static FI_DecodeImageInfo* SizeKnown(SI_PlayerObject* p, unsigned long id, FI_ImageInfo* info) {
    EXPECT_EQ(&sCurrent->player.mPlayer, p);
    sCurrent->sizes.push_back(*info);
    sCurrent->sizeIds.push_back(id);
    return sCurrent->refuse ? nullptr : &sCurrent->target;
  }
  static void Done(SI_PlayerObject*, unsigned long id, int status) { sCurrent->outcomes.push_back({id, status}); }
  short Queue(unsigned long id, const FI_ImageData* data) {
    return player.mTables.image.GetImageInfo(&player.mMovie, id, data);
  }
};
ImagePlayer* ImagePlayer::sCurrent = nullptr;

class ImageDecodingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mImages.player.Start()); }
  // Queues the image, ticks twice; the outcome's status, or -1 when none came.
  int Decode(const Bytes& bytes, int format, uint32_t stride, size_t targetBytes) {
    mPixels.assign(targetBytes, 0xAB);
    return DecodeInto(bytes, format, stride);
  }
  // The same into the target as it stands.
  int DecodeInto(const Bytes& bytes, int format, uint32_t stride) {
    mImages.target = FI_DecodeImageInfo{stride, mPixels.data(), static_cast<uint16_t>(format)};
    FI_ImageData data{bytes.data(), bytes.size()};
    mImages.outcomes.clear();
    EXPECT_EQ(1, mImages.Queue(7, &data));
    mImages.player.Tick();
    mImages.player.Tick();
    return mImages.outcomes.empty() ? -1 : mImages.outcomes.back().status;
  }
  // Through the player's steps into a format-4 target of width x 4 bytes a row. The figures and
  // a digest of the pixels go to the output, to set beside another build's.
  void ExpectPhotographDecodes(const std::string& what, const Bytes& jpeg, int width, int height) {
    ASSERT_GT(jpeg.size(), 100000u) << what << ": no picture made";
    const uint32_t stride = 4 * static_cast<uint32_t>(width);
    const size_t targetBytes = size_t{stride} * height;
    mImages.sizes.clear();
    mPixels.assign(targetBytes, 0xAB);
    const size_t before = alloctest::ThreadMallocBytes();
    ASSERT_EQ(0, DecodeInto(jpeg, 4, stride)) << what;
    const size_t decodeBytes = alloctest::ThreadMallocBytes() - before;
    ASSERT_EQ(1u, mImages.sizes.size()) << what;
    EXPECT_EQ(width, mImages.sizes[0].mWidth) << what;
    EXPECT_EQ(height, mImages.sizes[0].mHeight) << what;
    EXPECT_LE(targetBytes + decodeBytes, size_t{512} << 20) << what;
    const std::string_view pixels(reinterpret_cast<const char*>(mPixels.data()), mPixels.size());
    std::cout << width << "x" << height << " " << what << ": " << jpeg.size() << " bytes, target " << targetBytes
              << " + decode " << decodeBytes << " bytes, pixels " << std::hex << std::hash<std::string_view>()(pixels)
              << std::dec << "\n";

    int w = 0, h = 0;
    const std::vector<uint32_t> reference = ReferenceJpeg(jpeg, &w, &h);
    ASSERT_EQ(static_cast<size_t>(width) * height, reference.size()) << what;
    if (std::memcmp(reference.data(), mPixels.data(), targetBytes) == 0) return;
    for (size_t i = 0; i < reference.size(); ++i)
      ASSERT_EQ(reference[i], Pixel(i / width, stride, i % width, 4))
          << what << " at " << i % width << "," << i / width;
  }
  uint32_t Pixel(size_t row, size_t rowBytes, size_t x, int format) const {
    const size_t size = format == 4 ? 4 : 2;
    uint32_t v = 0;
    std::memcpy(&v, &mPixels[row * rowBytes + x * size], size);
    return v;
  }
  ImagePlayer mImages;
  Bytes mPixels;
};
}  // namespace

TEST(ImageKind, LettersInEitherCaseForPngAndTheFirstMarkerForJpeg) {
  const struct {
    std::string bytes;
    int png, jpeg;
  } rows[] = {
      {"\x89PNG\r", 1, 0}, {"\x89png\r", 1, 0}, {"xPnG\x01", 1, 0}, {"\x89PNG", 0, 0},
      {"\xFF\xD8", 0, 1},  {"\xFF\xD9", 0, 0},  {"\xFF", 0, 0},     {"", 0, 0},
  };
  for (const auto& row : rows) {
    FI_ImageData data{reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size()};
    EXPECT_EQ(row.png, CheckIfPng(&data)) << row.bytes;
    EXPECT_EQ(row.jpeg, CheckIfJpeg(&data)) << row.bytes;
  }
  EXPECT_EQ(0, CheckIfPng(nullptr));
  EXPECT_EQ(0, CheckIfJpeg(nullptr));
}

// Truecolour rows go at the player's stride in format 4; indexed rows are packed at width x 4,
// 16-bit formats at the even width x 2.
TEST_F(ImageDecodingTest, EveryPngColourTypeAndDepthDecodesToEveryFormat) {
  const PngShape shapes[] = {
      {PNG_COLOR_TYPE_GRAY, 1},
      {PNG_COLOR_TYPE_GRAY, 2},
      {PNG_COLOR_TYPE_GRAY, 4},
      {PNG_COLOR_TYPE_GRAY, 8},
      {PNG_COLOR_TYPE_GRAY, 16},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {PNG_COLOR_TYPE_RGB, 8},
      {PNG_COLOR_TYPE_RGB, 16},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {PNG_COLOR_TYPE_PALETTE, 1},
      {PNG_COLOR_TYPE_PALETTE, 2},
      {PNG_COLOR_TYPE_PALETTE, 4},
      {PNG_COLOR_TYPE_PALETTE, 8},
      {PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {PNG_COLOR_TYPE_PALETTE, 2, true, true},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
      {PNG_COLOR_TYPE_GRAY, 4, true},
  };
  for (const PngShape& shape : shapes) {
    const Bytes png = MakePng(shape);
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> reference = ReferencePng(png, &width, &height);
    ASSERT_EQ(shape.width * shape.height, reference.size());
    const bool indexed =
        shape.depth <= 8 && (shape.colorType == PNG_COLOR_TYPE_GRAY || shape.colorType == PNG_COLOR_TYPE_PALETTE);
    for (int format : {4, 3, 2, 0}) {
      const uint32_t stride = width * 4 + 12;
      const size_t rowBytes = format != 4 ? 2 * ((width + 1) & ~1u) : indexed ? 4 * width : stride;
      const std::string what = "type " + std::to_string(shape.colorType) + " depth " + std::to_string(shape.depth) +
                               (shape.interlaced ? " interlaced" : "") + " format " + std::to_string(format);
      ASSERT_EQ(0, Decode(png, format, stride, stride * height)) << what;
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          ASSERT_EQ(PackForFormat(reference[y * width + x], format), Pixel(y, rowBytes, x, format))
              << what << " at " << x << "," << y;
      if (format == 4 && !indexed) {
        EXPECT_EQ(0xAB, mPixels[width * 4]) << what << ": the stride's gap is the player's";
      }
    }
  }
}

TEST_F(ImageDecodingTest, PngHeadersGiveSizeAndAlphaFlag) {
  const struct {
    PngShape shape;
    uint16_t alpha;
  } rows[] = {
      {{PNG_COLOR_TYPE_RGB, 8}, 0},
      {{PNG_COLOR_TYPE_RGB_ALPHA, 8}, 1},
      {{PNG_COLOR_TYPE_GRAY_ALPHA, 16}, 1},
      {{PNG_COLOR_TYPE_PALETTE, 4}, 0},
      {{PNG_COLOR_TYPE_PALETTE, 4, false, true}, 1},
      {{PNG_COLOR_TYPE_GRAY, 8, false, true}, 1},
      {{PNG_COLOR_TYPE_GRAY, 16, false, false, 300, 2}, 0},
  };
  for (const auto& row : rows) {
    const Bytes png = MakePng(row.shape);
    FI_ImageData data{png.data(), png.size()};
    FI_ImageInfo info{0, 0, 9};
    ASSERT_EQ(1, GetPngInfo(&data, &info));
    EXPECT_EQ(row.shape.width, info.mWidth);
    EXPECT_EQ(row.shape.height, info.mHeight);
    EXPECT_EQ(row.alpha, info.mAlpha) << row.shape.colorType << "/" << row.shape.depth;
  }
}

// The image data inflates at most 1032-fold (deflate's best): a header claiming more rows than
// that fills gets no size, and nothing the claim would need is allocated. Files compressed as
// far as zlib goes keep their size.
TEST_F(ImageDecodingTest, APngHeaderItsImageDataCannotFillGetsNoSize) {
  const Bytes rgba = MakePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 1, 1});
  const Bytes interlaced = MakePng({PNG_COLOR_TYPE_GRAY, 1, true, false, 1, 1});
  const Bytes flat = MakePng({PNG_COLOR_TYPE_GRAY, 8, false, false, 2048, 2048, true});
  const Bytes flatInterlaced = MakePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 1024, 1024, true});
  const struct {
    const char* what;
    Bytes png;
    bool sized;
  } rows[] = {
      {"1 x 1 RGBA claiming 65535 x 65535", ResizedPng(rgba, 65535, 65535), false},
      {"1 x 1 interlaced 1-bit grey claiming 65535 x 65535", ResizedPng(interlaced, 65535, 65535), false},
      {"flat 2048 x 2048 grey", flat, true},
      {"flat 2048 x 2048 grey claiming twice its rows", ResizedPng(flat, 2048, 4096), false},
      {"flat 1024 x 1024 interlaced RGBA", flatInterlaced, true},
      {"flat 1024 x 1024 interlaced RGBA claiming twice its columns", ResizedPng(flatInterlaced, 2048, 1024), false},
  };
  for (const auto& row : rows) {
    ASSERT_FALSE(row.png.empty()) << row.what;
    if (!row.sized) { EXPECT_LT(row.png.size(), 8192u) << row.what; }
    FI_ImageData data{row.png.data(), row.png.size()};
    FI_ImageInfo info{0, 0, 0};
    const size_t before = alloctest::ThreadMallocBytes();
    EXPECT_EQ(row.sized ? 1 : 0, GetPngInfo(&data, &info)) << row.what;
    if (!row.sized) {
      EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{64} << 10) << row.what;
      continue;
    }
    EXPECT_EQ(png_get_uint_32(row.png.data() + 16), info.mWidth) << row.what;
    EXPECT_EQ(png_get_uint_32(row.png.data() + 20), info.mHeight) << row.what;
  }
}

// The player's target (four bytes a pixel) and the work buffer the pixels are read into (an
// index byte, or an ARGB word for the 16-bit formats) may take 512 MiB together. Pictures
// compressed as far as zlib goes that declare more get no size, for little memory, and their
// decode is refused alike; those just inside keep their size.
TEST_F(ImageDecodingTest, APngWhoseDecodeWouldPassItsMemoryGetsNoSize) {
  const struct {
    const char* what;
    PngShape shape;
    bool sized;
  } rows[] = {
      {"grey and alpha 16415 x 16415", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 16415, 16415, true}, false},
      {"RGB 13403 x 13403", {PNG_COLOR_TYPE_RGB, 8, false, false, 13403, 13403, true}, false},
      {"1-bit palette 16384 x 16384", {PNG_COLOR_TYPE_PALETTE, 1, false, false, 16384, 16384, true}, false},
      {"RGB 8000 x 8000", {PNG_COLOR_TYPE_RGB, 8, false, false, 8000, 8000, true}, true},
      {"RGB 8200 x 8200", {PNG_COLOR_TYPE_RGB, 8, false, false, 8200, 8200, true}, false},
      {"interlaced RGBA 8200 x 8200", {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 8200, 8200, true}, false},
      {"8-bit palette 10000 x 10000", {PNG_COLOR_TYPE_PALETTE, 8, false, false, 10000, 10000, true}, true},
      {"8-bit palette 10500 x 10500", {PNG_COLOR_TYPE_PALETTE, 8, false, false, 10500, 10500, true}, false},
  };
  for (const auto& row : rows) {
    const Bytes png = MakePng(row.shape);
    ASSERT_FALSE(png.empty()) << row.what;
    FI_ImageData data{png.data(), png.size()};
    FI_ImageInfo info{0, 0, 0};
    Bytes line(4 * 65536);
    FI_DecodeImageInfo target{0, line.data(), 4};
    const size_t before = alloctest::ThreadMallocBytes();
    EXPECT_EQ(row.sized ? 1 : 0, GetPngInfo(&data, &info)) << row.what << ", " << png.size() << " bytes";
    EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{64} << 10) << row.what;
    if (row.sized) {
      EXPECT_EQ(row.shape.width, info.mWidth) << row.what;
      EXPECT_EQ(row.shape.height, info.mHeight) << row.what;
      continue;
    }
    EXPECT_EQ(0, DecodePngImage(&data, &target)) << row.what;
    EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{64} << 10) << row.what;
  }
}

// A 4096 x 4096 RGBA picture keeps its size and decodes, into format 4 straight and into format
// 3 through its work buffer, within the decode's memory.
TEST_F(ImageDecodingTest, A4096x4096RgbaPngDecodesWithinItsMemory) {
  const Bytes png = MakePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 4096, 4096});
  uint32_t width = 0, height = 0;
  const std::vector<uint32_t> reference = ReferencePng(png, &width, &height);
  ASSERT_EQ(size_t{4096} * 4096, reference.size());
  for (int format : {4, 3}) {
    const uint32_t stride = 4 * 4096;
    mImages.sizes.clear();
    mPixels.assign(size_t{stride} * 4096, 0xAB);
    const size_t before = alloctest::ThreadMallocBytes();
    ASSERT_EQ(0, DecodeInto(png, format, stride)) << format;
    const size_t decodeBytes = alloctest::ThreadMallocBytes() - before;
    ASSERT_EQ(1u, mImages.sizes.size());
    EXPECT_EQ(4096, mImages.sizes[0].mWidth);
    EXPECT_EQ(4096, mImages.sizes[0].mHeight);
    EXPECT_EQ(1, mImages.sizes[0].mAlpha);
    EXPECT_LE(mPixels.size() + decodeBytes, size_t{512} << 20) << format;
    std::cout << "format " << format << ": " << png.size() << " bytes, target " << mPixels.size() << " + decode "
              << decodeBytes << " bytes\n";
    size_t wrong = 0;
    for (size_t y = 0; y < 4096; ++y)
      for (size_t x = 0; x < 4096; ++x)
        wrong += PackForFormat(reference[y * 4096 + x], format) != Pixel(y, format == 4 ? stride : 2 * 4096, x, format);
    EXPECT_EQ(0u, wrong) << format;
  }
}

// Grey transparency sets the alpha flag, but grey pixels come from the grey table: opaque.
TEST_F(ImageDecodingTest, GreyTransparencyIsNotAppliedToThePixels) {
  const Bytes png = MakePng({PNG_COLOR_TYPE_GRAY, 2, false, true, 4, 1});
  ASSERT_EQ(0, Decode(png, 4, 16, 16));
  for (size_t x = 0; x < 4; ++x) EXPECT_EQ(0xFFu, Pixel(0, 16, x, 4) >> 24);
}

TEST_F(ImageDecodingTest, APalettePngOfThreeByTwoInFormat3WritesRowsFourPixelsApart) {
  const Bytes png = MakePng({PNG_COLOR_TYPE_PALETTE, 8, false, false, 3, 2});
  ASSERT_EQ(0, Decode(png, 3, 100, 200));
  uint32_t w = 0, h = 0;
  const std::vector<uint32_t> reference = ReferencePng(png, &w, &h);
  EXPECT_EQ(PackForFormat(reference[3], 3), Pixel(0, 8, 4, 3));
  EXPECT_EQ(0xABABu, Pixel(0, 8, 3, 3));  // the fourth pixel of a row is left alone
  EXPECT_EQ(0xABu, mPixels[16]);
}

TEST_F(ImageDecodingTest, JpegsDecodeAsTurboJpegDoes) {
  const struct {
    bool grey, progressive;
    int width, height;
  } rows[] = {{false, false, 33, 17}, {false, true, 40, 31}, {true, false, 9, 14}, {true, true, 64, 8}};
  for (const auto& row : rows) {
    const Bytes jpeg = MakeJpeg(row.width, row.height, row.grey, row.progressive);
    int width = 0, height = 0;
    const std::vector<uint32_t> reference = ReferenceJpeg(jpeg, &width, &height);
    ASSERT_EQ(static_cast<size_t>(row.width * row.height), reference.size());
    for (int format : {4, 3, 2, 0}) {
      const uint32_t stride = static_cast<uint32_t>(width) * 4 + 4;  // JPEG rows at the stride, all formats
      ASSERT_EQ(0, Decode(jpeg, format, stride, stride * height)) << row.progressive << " " << format;
      ASSERT_EQ(1u, mImages.sizes.size());
      EXPECT_EQ(row.width, mImages.sizes[0].mWidth);
      EXPECT_EQ(row.height, mImages.sizes[0].mHeight);
      EXPECT_EQ(0, mImages.sizes[0].mAlpha);
      mImages.sizes.clear();
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(PackForFormat(reference[y * width + x], format), Pixel(y, stride, x, format))
              << (row.grey ? "grey " : "colour ") << (row.progressive ? "progressive " : "baseline ") << format
              << " at " << x << "," << y;
    }
  }
}

// Files made through libjpeg's own API, arithmetic-coded ones among them: flat ones take a few
// hundred bytes whatever their size, and still decode whole.
TEST_F(ImageDecodingTest, JpegsMadeByLibjpegDecodeAsLibjpegDoes) {
  const JpegContent detailed = JpegContent::kDetailed, flat = JpegContent::kFlat;
  const struct {
    const char* what;
    JpegRecipe recipe;
  } rows[] = {
      {"baseline", {64, 48}},
      {"baseline grey with restarts", {50, 40, true, false, false, 1}},
      {"progressive", {64, 48, false, false, true}},
      {"arithmetic", {64, 48, false, true}},
      {"arithmetic progressive", {64, 48, false, true, true}},
      {"arithmetic with restarts", {72, 40, false, true, false, 1, detailed}},
      {"arithmetic flat colour", {64, 64, false, true, false, 0, flat}},
      {"arithmetic flat grey", {512, 512, true, true, false, 0, flat}},
      {"arithmetic progressive flat grey", {256, 256, true, true, true, 0, flat}},
      {"arithmetic bands", {320, 240, false, true, false, 0, JpegContent::kBands}},
      {"arithmetic flat with one detail", {1024, 768, false, true, false, 0, JpegContent::kFlatWithDetail}},
      {"arithmetic flat with one detail and restarts",
       {1024, 768, false, true, false, 2, JpegContent::kFlatWithDetail}},
      // Every component in scans of its own, the first a sixteenth of the others.
      {"sparse first component", {64, 48, false, false, false, 0, detailed, true}},
      {"sparse first component progressive", {64, 48, false, false, true, 0, detailed, true}},
      {"sparse first component progressive flat", {1024, 768, false, false, true, 0, flat, true}},
      // Its scans go over the picture 64 times, as many as may.
      {"a scan for every coefficient", {1280, 1024, true, false, true, 0, detailed, false, true}},
  };
  for (const auto& row : rows) {
    const Bytes jpeg = MakeLibJpeg(row.recipe);
    ASSERT_FALSE(jpeg.empty()) << row.what;
    int width = 0, height = 0;
    const std::vector<uint32_t> reference = ReferenceJpeg(jpeg, &width, &height);
    ASSERT_EQ(static_cast<size_t>(row.recipe.width) * row.recipe.height, reference.size()) << row.what;
    for (int format : {4, 3}) {
      const uint32_t stride = static_cast<uint32_t>(width) * 4;
      mImages.sizes.clear();
      ASSERT_EQ(0, Decode(jpeg, format, stride, static_cast<size_t>(stride) * height)) << row.what << " " << format;
      ASSERT_EQ(1u, mImages.sizes.size()) << row.what;
      EXPECT_EQ(width, mImages.sizes[0].mWidth) << row.what;
      EXPECT_EQ(height, mImages.sizes[0].mHeight) << row.what;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(PackForFormat(reference[static_cast<size_t>(y) * width + x], format), Pixel(y, stride, x, format))
              << row.what << " format " << format << " at " << x << "," << y;
    }
  }
  // The largest a flat arithmetic-coded file may be: its size is answered.
  const Bytes large = MakeLibJpeg({4096, 4096, true, true, false, 0, flat});
  FI_ImageData data{large.data(), large.size()};
  FI_ImageInfo info{0, 0, 0};
  ASSERT_EQ(1, GetJpegInfo(&data, &info)) << large.size() << " bytes";
  EXPECT_EQ(4096, info.mWidth);
  EXPECT_EQ(4096, info.mHeight);
}

// A progressive photograph as an image tool writes it, at a handheld's screen size and more.
TEST_F(ImageDecodingTest, AProgressivePictureFromAnImageToolDecodesAsTurboJpegDoes) {
  const std::string made =
      RunOracle("convert -seed 7 -size 1024x768 plasma:fractal -interlace Plane -quality 85 jpeg:-");
  const Bytes jpeg(made.begin(), made.end());
  ASSERT_GT(jpeg.size(), 10000u) << "convert made no picture";
  int width = 0, height = 0;
  const std::vector<uint32_t> reference = ReferenceJpeg(jpeg, &width, &height);
  ASSERT_EQ(size_t{1024} * 768, reference.size());
  const uint32_t stride = 1024 * 4;
  ASSERT_EQ(0, Decode(jpeg, 4, stride, size_t{stride} * 768));
  ASSERT_EQ(1u, mImages.sizes.size());
  EXPECT_EQ(1024, mImages.sizes[0].mWidth);
  EXPECT_EQ(768, mImages.sizes[0].mHeight);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(reference[y * 1024 + x], Pixel(y, stride, x, 4)) << x << "," << y;
}

// Photographs as cameras and image tools write them, past 2^24 pixels: their size is answered
// and they decode as TurboJPEG does, the player's target and libjpeg's memory together within
// 512 MiB (a progressive 4:4:4 one keeps two bytes for each of three coefficients a pixel).
// Under AddressSanitizer each side is halved: the decode takes the same paths, what only the
// full size shows (the size past 2^24 pixels, the memory bound) the plain tree checks, and at
// full size the sanitizer's fills of the pictures' hundreds of megabytes made these the tree's
// longest tests.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPhotoScale = 2;
#else
constexpr int kPhotoScale = 1;
#endif

// 6000 x 4000 pixels.
TEST_F(ImageDecodingTest, ACameraPhotographSampled420DecodesBaselineAndProgressive) {
  const int w = 6000 / kPhotoScale, h = 4000 / kPhotoScale;
  ExpectPhotographDecodes("4:2:0", MakePhotograph(w, h, false, false), w, h);
  ExpectPhotographDecodes("4:2:0 progressive", MakePhotograph(w, h, false, true), w, h);
}

TEST_F(ImageDecodingTest, ACameraPhotographSampled444DecodesBaselineAndProgressive) {
  const int w = 6000 / kPhotoScale, h = 4000 / kPhotoScale;
  ExpectPhotographDecodes("4:4:4", MakePhotograph(w, h, true, false), w, h);
  ExpectPhotographDecodes("4:4:4 progressive", MakePhotograph(w, h, true, true), w, h);
}

// 5184 x 3456 pixels.
TEST_F(ImageDecodingTest, AProgressivePhotographFromAnImageToolDecodes) {
  const int w = 5184 / kPhotoScale, h = 3456 / kPhotoScale;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const std::string made =
      RunOracle("convert -seed 7 -size 648x432 plasma:fractal -seed 7 -attenuate 0.5 +noise Uniform -scale " + size +
                "! -sampling-factor 1x1 -quality 90 -interlace Plane jpeg:-");
  ExpectPhotographDecodes("4:4:4 progressive from an image tool", Bytes(made.begin(), made.end()), w, h);
}

TEST_F(ImageDecodingTest, BadImagesFailWithStatusOneAndTheProcessGoesOn) {
  Bytes lower = MakePng({PNG_COLOR_TYPE_RGB, 8});
  lower[1] = 'p', lower[2] = 'n', lower[3] = 'g';
  Bytes truncatedPng = MakePng({PNG_COLOR_TYPE_RGB, 8, false, false, 64, 64});
  truncatedPng.resize(truncatedPng.size() / 2);
  Bytes wide = MakePng({PNG_COLOR_TYPE_GRAY, 1, false, false, 70000, 1});  // wider than 16 bits
  Bytes truncatedJpeg = MakeJpeg(64, 64, false, false);
  truncatedJpeg.resize(truncatedJpeg.size() / 2);
  Bytes truncatedProgressive = MakeJpeg(64, 64, false, true);
  truncatedProgressive.resize(truncatedProgressive.size() * 2 / 3);
  // Cut short but closed by the end marker: libjpeg warns and would make up the rest.
  const Bytes baseline = MakeJpeg(64, 64, false, false);
  const Bytes endedJpeg = CutJpeg(baseline, 0, 0, baseline.size() / 2);
  const Bytes progressive = MakeJpeg(64, 64, false, true);
  const Bytes endedProgressive = CutJpeg(progressive, 0, 0, progressive.size() / 3);
  Bytes garbageJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01};
  const Bytes cmyk = MakeJpeg(8, 8, false, false, true);
  const Bytes text = {'h', 'e', 'l', 'l', 'o', '!'};
  // 57 bytes: the signature and header, then an ancillary chunk that declares a gigabyte.
  std::vector<Bytes> oversized;
  for (const char* name : {"iTXt", "pCAL", "sCAL", "sPLT"}) {
    Bytes png = MakePng({PNG_COLOR_TYPE_RGB, 8, false, false, 1, 1});
    png.resize(33);
    const unsigned char declared[] = {0x3F, 0xFF, 0xFF, 0xFF};
    png.insert(png.end(), declared, declared + 4);
    png.insert(png.end(), name, name + 4);
    png.resize(png.size() + 16, 0);
    oversized.push_back(png);
  }
  const struct {
    const char* what;
    const Bytes* bytes;
    size_t sizeSteps;  // 1 when the header read
  } rows[] = {
      {"lower-case png", &lower, 0},
      {"truncated png", &truncatedPng, 1},
      {"70000 wide", &wide, 0},
      {"truncated jpeg", &truncatedJpeg, 1},
      {"truncated progressive", &truncatedProgressive, 1},
      {"jpeg ended early", &endedJpeg, 1},
      {"progressive ended early", &endedProgressive, 1},
      {"bad frame header", &garbageJpeg, 0},
      {"oversized iTXt", &oversized[0], 0},
      {"oversized pCAL", &oversized[1], 0},
      {"oversized sCAL", &oversized[2], 0},
      {"oversized sPLT", &oversized[3], 0},
      {"cmyk", &cmyk, 1},
      {"neither", &text, 0},
  };
  for (const auto& row : rows) {
    mImages.sizes.clear();
    Plovix::Tessel::Host::ClearCapturedDebug();
    const memtest::PeakGrowth peak;
    EXPECT_EQ(1, Decode(*row.bytes, 4, 64 * 4, 64 * 64 * 4)) << row.what;
    // A refusal costs no more than a few megabytes on the way, whatever the bytes declare.
    EXPECT_GE(peak.Kb(), 0) << "the peak resident size cannot be measured here";
    EXPECT_LT(peak.Kb(), 16 * 1024) << row.what;
    EXPECT_EQ(row.sizeSteps, mImages.sizes.size()) << row.what;
    EXPECT_EQ(0u, mImages.player.Hub()->mImageDecoder->PendingCount()) << row.what;
  }
  bool message = false;
  for (const auto& line : Plovix::Tessel::Host::CapturedDebug())
    message |= line.text == "\n\n ImageDecoder :: ProcessImageInfoRequest ....  Not PNG or JPG file\n\n";
  EXPECT_TRUE(message);
}

// A few bytes of data after a header that claims thousands of pixels a side: the data cannot
// hold that picture, whatever it holds. The decode refuses it before libjpeg allocates or
// decodes anything, and the size step before the player makes a target for it.
TEST_F(ImageDecodingTest, AJpegClaimingMoreThanItsDataCanHoldIsRefusedBeforeAnyPicture) {
  const struct {
    const char* what;
    bool grey, progressive;
    int width, height;
  } rows[] = {
      {"grey", true, false, 4096, 4096},
      {"colour progressive", false, true, 4096, 4096},
      {"colour", false, false, 60000, 60000},
  };
  mImages.refuse = true;  // a target of the claimed size would be the player's to make
  for (const auto& row : rows) {
    const Bytes jpeg = CutJpeg(MakeJpeg(16, 16, row.grey, row.progressive), row.width, row.height, 16);
    ASSERT_LT(jpeg.size(), 1024u) << row.what;
    FI_ImageData data{jpeg.data(), jpeg.size()};
    // Every row lands on the same one (stride 0), in a format that writes nothing.
    Bytes line(4 * static_cast<size_t>(row.width));
    FI_DecodeImageInfo target{0, line.data(), 9};
    const memtest::PeakGrowth peak;
    EXPECT_EQ(0, DecodeJpegImage(&data, &target)) << row.what;
    EXPECT_GE(peak.Kb(), 0) << "the peak resident size cannot be measured here";
    EXPECT_LT(peak.Kb(), 1024) << row.what;

    mImages.sizes.clear();
    mImages.outcomes.clear();
    ASSERT_EQ(1, mImages.Queue(3, &data));
    mImages.player.Tick();
    mImages.player.Tick();
    EXPECT_TRUE(mImages.sizes.empty()) << row.what;
    EXPECT_EQ(1u, mImages.outcomes.size()) << row.what;
    EXPECT_EQ(1, mImages.outcomes.empty() ? -1 : mImages.outcomes[0].status) << row.what;
  }
}

// Arithmetic coding codes a flat picture of any size in a hundred bytes, so the data bounds
// nothing there: such a header may claim at most 2^24 pixels. Huffman-coded headers stay bound
// by their data. Refusals ask libjpeg for little memory.
TEST_F(ImageDecodingTest, HugeJpegHeadersAreRefusedForLittleMemory) {
  const Bytes arithmetic = MakeLibJpeg({16, 16, false, true, false, 0, JpegContent::kFlat});
  const Bytes greyArithmetic = MakeLibJpeg({16, 16, true, true, true, 0, JpegContent::kFlat});
  const Bytes huffman = MakeLibJpeg({16, 16, false, false, false, 0, JpegContent::kFlat});
  const struct {
    const char* what;
    Bytes jpeg;
  } rows[] = {
      {"arithmetic 60000 x 60000", CutJpeg(arithmetic, 60000, 60000, 64)},
      {"arithmetic 65535 x 65535", CutJpeg(arithmetic, 65535, 65535, 64)},
      {"arithmetic 4097 x 4096", CutJpeg(arithmetic, 4097, 4096, 64)},
      {"arithmetic progressive grey 4096 x 8192", CutJpeg(greyArithmetic, 4096, 8192, 64)},
      {"Huffman 60000 x 60000", CutJpeg(huffman, 60000, 60000, 64)},
  };
  for (const auto& row : rows) {
    ASSERT_FALSE(row.jpeg.empty()) << row.what;
    ASSERT_LT(row.jpeg.size(), 1024u) << row.what;
    FI_ImageData data{row.jpeg.data(), row.jpeg.size()};
    FI_ImageInfo info{0, 0, 0};
    Bytes line(4 * 65536);
    FI_DecodeImageInfo target{0, line.data(), 9};
    const size_t before = alloctest::ThreadMallocBytes();
    EXPECT_EQ(0, GetJpegInfo(&data, &info)) << row.what;
    EXPECT_EQ(0, DecodeJpegImage(&data, &target)) << row.what;
    EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{256} << 10) << row.what;
  }
}

// Colour sampled 1x1, 4x4, 4x4 with each component in scans of its own: a file that ends after
// the first scan codes a thirty-third of the blocks its header claims. Nor may a decode need
// more than 512 MiB (the player's target at four bytes a pixel, and every coefficient of a
// picture of several scans), nor its scans go over the picture more than 64 times. Refused
// before libjpeg or the player allocates for the picture, or libjpeg decodes a scan; the size
// of a picture inside the bounds, however many pixels it has, is answered as cheaply.
TEST_F(ImageDecodingTest, AJpegMustHoldDataForEveryComponentAndStayWithinItsMemoryAndScanBounds) {
  const JpegContent flat = JpegContent::kFlat;
  const Bytes sparse = MakeLibJpeg({64, 64, false, false, false, 0, JpegContent::kDetailed, true});
  const Bytes sparseProgressive = MakeLibJpeg({64, 64, false, false, true, 0, JpegContent::kDetailed, true});
  const Bytes largest = MakeLibJpeg({4096, 4096, true, false, true, 0, flat});  // 6 scans
  const Bytes everyCoefficient =
      MakeLibJpeg({1280, 1024, true, false, true, 0, JpegContent::kDetailed, false, true});  // 64 scans
  const Bytes baseline = MakePhotograph(16, 16, false, false);
  const Bytes progressive = MakePhotograph(16, 16, true, true);
  const struct {
    const char* what;
    Bytes jpeg;
    int width, height;  // 0: refused
  } rows[] = {
      // The first component's blocks fit the data: 126 x 126 of them in 2,000 bytes.
      {"progressive 4032 x 4032 ending after its first scan", CutJpeg(sparseProgressive, 4032, 4032, 2000), 0, 0},
      {"progressive 12896 x 12896 ending after its first scan", CutJpeg(sparseProgressive, 12896, 12896, 20400), 0, 0},
      {"baseline 4032 x 4032 ending after its first scan", CutJpeg(sparse, 4032, 4032, 2000), 0, 0},
      {"baseline 12896 x 12896 ending after its first scan", CutJpeg(sparse, 12896, 12896, 40000), 0, 0},
      {"progressive grey flat 4096 x 4096", largest, 4096, 4096},
      // Data for every block, past 2^24 pixels.
      {"grey 4096 x 4097 with data for every block", CutJpeg(largest, 4096, 4097, 40000), 4096, 4097},
      {"colour in three scans 8192 x 2049 with data for every block", CutJpeg(sparse, 8192, 2049, 300000), 8192, 2049},
      // One scan: the target alone, 4 x 11000 x 11000 bytes, and then 4 x 11600 x 11600.
      {"baseline 4:2:0 11000 x 11000", CutJpeg(baseline, 11000, 11000, 400000), 11000, 11000},
      {"baseline 4:2:0 11600 x 11600", CutJpeg(baseline, 11600, 11600, 460000), 0, 0},
      // The target and two bytes for each of three coefficients a pixel: 480,000,000 bytes, and
      // then 573,440,000.
      {"progressive 4:4:4 8000 x 6000", CutJpeg(progressive, 8000, 6000, 300000), 8000, 6000},
      {"progressive 4:4:4 8192 x 7000", CutJpeg(progressive, 8192, 7000, 340000), 0, 0},
      // Scans that add nothing cost a few dozen bytes each, and a pass over the picture each.
      {"progressive grey flat 4096 x 4096 in 64 scans", RepeatLastScan(largest, 58), 4096, 4096},
      {"progressive grey flat 4096 x 4096 in 65 scans", RepeatLastScan(largest, 59), 0, 0},
      {"progressive grey flat 4096 x 4096 in 3000 scans", RepeatLastScan(largest, 2994), 0, 0},
      {"a scan for every coefficient and one more", RepeatLastScan(everyCoefficient, 1), 0, 0},
  };
  for (const auto& row : rows) {
    ASSERT_FALSE(row.jpeg.empty()) << row.what;
    FI_ImageData data{row.jpeg.data(), row.jpeg.size()};
    FI_ImageInfo info{0, 0, 0};
    // Every row lands on the same one (stride 0), in a format that writes nothing.
    Bytes line(4 * 65536);
    FI_DecodeImageInfo target{0, line.data(), 9};
    const size_t before = alloctest::ThreadMallocBytes();
    EXPECT_EQ(row.width != 0 ? 1 : 0, GetJpegInfo(&data, &info)) << row.what << ", " << row.jpeg.size() << " bytes";
    EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{256} << 10) << row.what;
    if (row.width != 0) {
      EXPECT_EQ(row.width, info.mWidth) << row.what;
      EXPECT_EQ(row.height, info.mHeight) << row.what;
      continue;
    }
    EXPECT_EQ(0, DecodeJpegImage(&data, &target)) << row.what;
    EXPECT_LT(alloctest::ThreadMallocBytes() - before, size_t{256} << 10) << row.what;
  }
}

TEST_F(ImageDecodingTest, AnUnknownFormatLeavesTheTargetAndCountsAsDecoded) {
  EXPECT_EQ(0, Decode(MakePng({PNG_COLOR_TYPE_RGB, 8}), 7, 20, 60));
  EXPECT_EQ(0, Decode(MakeJpeg(5, 3, false, false), 1, 20, 60));
  EXPECT_EQ(Bytes(60, 0xAB), mPixels);
}

TEST_F(ImageDecodingTest, RequestsTakeOneStepPerTickAndDecodeAfterTheirSizes) {
  const Bytes a = MakePng({PNG_COLOR_TYPE_RGB, 8});
  const Bytes b = MakeJpeg(8, 8, false, false);
  FI_ImageData da{a.data(), a.size()}, db{b.data(), b.size()};
  mPixels.assign(1024, 0);
  mImages.target = FI_DecodeImageInfo{64, mPixels.data(), 4};
  mImages.player.mClient.mTraces.clear();
  ASSERT_EQ(1, mImages.Queue(1, &da));
  ASSERT_EQ(1, mImages.Queue(2, &db));
  EXPECT_EQ("SI_GetImageInfo\r\n", mImages.player.mClient.mTraces.at(0));
  mImages.player.Tick();
  EXPECT_EQ(std::vector<unsigned long>{1}, mImages.sizeIds);
  mImages.player.Tick();
  EXPECT_EQ((std::vector<unsigned long>{1, 2}), mImages.sizeIds);
  EXPECT_TRUE(mImages.outcomes.empty());
  mImages.player.Tick();
  ASSERT_EQ(1u, mImages.outcomes.size());
  EXPECT_EQ(1u, mImages.outcomes[0].id);
  mImages.player.Tick();
  ASSERT_EQ(2u, mImages.outcomes.size());
  EXPECT_EQ(2u, mImages.outcomes[1].id);
  EXPECT_EQ(0, mImages.outcomes[1].status);
  mImages.player.Tick();
  EXPECT_EQ(2u, mImages.outcomes.size());
}

TEST_F(ImageDecodingTest, CancelledOrRefusedRequestsEndWithoutAnOutcome) {
  const Bytes a = MakePng({PNG_COLOR_TYPE_RGB, 8});
  FI_ImageData data{a.data(), a.size()};
  mPixels.assign(1024, 0);
  mImages.target = FI_DecodeImageInfo{64, mPixels.data(), 4};
  const SI_ImageFncs& t = mImages.player.mTables.image;
  MM_Object* movie = &mImages.player.mMovie;
  ASSERT_EQ(1, mImages.Queue(5, &data));
  mImages.player.Tick();  // size step
  EXPECT_EQ(0, t.CancelImageRequest(movie, 6));
  EXPECT_EQ(1, t.CancelImageRequest(movie, 5));
  EXPECT_EQ(0, t.CancelImageRequest(movie, 5));
  mImages.player.Tick();
  EXPECT_TRUE(mImages.outcomes.empty());

  mImages.refuse = true;
  ASSERT_EQ(1, mImages.Queue(8, &data));
  mImages.player.Tick();
  mImages.player.Tick();
  EXPECT_EQ(2u, mImages.sizes.size());
  EXPECT_TRUE(mImages.outcomes.empty());
  EXPECT_EQ(0u, mImages.player.Hub()->mImageDecoder->PendingCount());
  EXPECT_EQ(0, mImages.Queue(9, nullptr));
}

// Requests still queued when the layer goes are freed with it, without outcomes.
TEST_F(ImageDecodingTest, ReleasingTheLayerDropsQueuedRequests) {
  const Bytes a = MakePng({PNG_COLOR_TYPE_RGB, 8});
  FI_ImageData data{a.data(), a.size()};
  ASSERT_EQ(1, mImages.Queue(1, &data));
  ASSERT_EQ(1, mImages.Queue(2, &data));
  mImages.player.Stop();
  EXPECT_TRUE(mImages.outcomes.empty());
  MM_Object orphan{mImages.player.mCallbackTables, nullptr};
  EXPECT_EQ(0, mImages.player.mTables.image.GetImageInfo(&orphan, 3, &data));
}
