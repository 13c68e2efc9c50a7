// The project's own video decompressor, opened for FLV codec id 2 through the layer's loader
// (by name, on the loader's search path) and driven through the instance table as the player
// drives it: a real stream decoded and compared with ffmpeg's own decoding of it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <velvik/VideoCodec.h>
#include "TestPlayer.h"
#include "VelvikFixtures.h"
#include "loaders/VideoDecompressorLibrary.h"

using vktest::CountingAllocator;

namespace {

int Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v + 0.5); }

// One 0xAARRGGBB pixel of a yuv420p frame, studio-swing BT.601.
uint32_t ReferencePixel(const unsigned char* frame, int width, int height, int x, int y) {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  const double l = 1.164 * (frame[y * width + x] - 16);
  const double u = frame[width * height + (y / 2) * cw + x / 2] - 128;
  const double v = frame[width * height + cw * ch + (y / 2) * cw + x / 2] - 128;
  return 0xFF000000u | Clamp(l + 1.596 * v) << 16 | Clamp(l - 0.392 * u - 0.813 * v) << 8 | Clamp(l + 2.017 * u);
}

struct Difference {
  double mean = 0;
  int max = 0;
};
Difference Compare(const std::vector<uint32_t>& ours, const unsigned char* frame, int width, int height) {
  Difference d;
  long sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t a = ours[y * width + x], b = ReferencePixel(frame, width, height, x, y);
      for (int shift = 0; shift <= 16; shift += 8) {
        int diff = std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
        sum += diff;
        d.max = std::max(d.max, diff);
      }
    }
  }
  d.mean = static_cast<double>(sum) / (3.0 * width * height);
  return d;
}

class VelvikLoading : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(player.Start()); }
  IVideoDecompressorInstance* Create(IAllocator* a, unsigned long codec = 2) {
    return player.mTables.video.CreateDecompressor(&player.mMovie, a, codec);
  }
  void Destroy(IVideoDecompressorInstance* i) { player.mTables.video.DestroyDecompressor(&player.mMovie, i); }

  TestPlayer player;
};

}  // namespace

// The loader finds our decompressor on the search path, not a copy linked into the test.
TEST_F(VelvikLoading, CodecTwoOpensTheRealDecompressorAndItsTablesAnswer) {
  ASSERT_EQ(nullptr, dlopen("libvelvik.so", RTLD_NOW | RTLD_NOLOAD));
  CountingAllocator allocator;
  IVideoDecompressorInstance* instance = Create(&allocator);
  ASSERT_NE(nullptr, instance);
  void* lib = dlopen("libvelvik.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, lib);
  Dl_info info{};
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(instance->mpFunctions->CodecSubType), &info));
  char* ours = realpath(info.dli_fname, nullptr);
  char* built = realpath(VELVIK_LIBRARY, nullptr);
  ASSERT_NE(nullptr, ours);
  ASSERT_NE(nullptr, built);
  EXPECT_STREQ(built, ours);
  std::free(ours);
  std::free(built);
  dlclose(lib);  // drops only our own reference

  PlatformDynamicLibrary_VideoDecompressor* slot = VideoDecompressorSlot(2);
  ASSERT_NE(nullptr, slot);
  EXPECT_EQ(1, slot->mUseCount);
  EXPECT_EQ(1u, slot->mLoadCount);
  EXPECT_EQ(nullptr, slot->mFramework.mpAllocator);
  EXPECT_GT(allocator.Allocations(), 0);  // the component and instance come from our allocator

  const IVideoDecompressorInstanceFunctions* f = instance->mpFunctions;
  EXPECT_EQ(2, f->CodecSubType(instance, 0));
  EXPECT_EQ(-1, f->CodecSubType(instance, 1));
  EXPECT_EQ(0, f->FlushAfterSeek(instance));

  // A second instance shares the component; both go back, and with them every block.
  CountingAllocator other;
  IVideoDecompressorInstance* second = Create(&other);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(2, slot->mUseCount);
  Destroy(instance);
  EXPECT_GT(other.Live(), 0u);  // the second instance is still alive
  Destroy(second);
  EXPECT_EQ(nullptr, VideoDecompressorSlot(2));
  EXPECT_EQ(0u, allocator.Live());
  EXPECT_EQ(0u, other.Live());
  EXPECT_EQ(0, allocator.BadDeletes());
  EXPECT_EQ(0, other.BadDeletes());
  EXPECT_NE(nullptr, dlopen("libvelvik.so", RTLD_NOW | RTLD_NOLOAD));  // never closed by the layer
}

// Every picture of a real stream decodes through the table, straight into the player's 32-bit
// image, and agrees with ffmpeg's decoding of the same stream.
TEST_F(VelvikLoading, RealStreamDecodesThroughTheInstanceTable) {
  std::vector<std::vector<unsigned char>> tags = vktest::ReadFlvVideoTags(vktest::FixturePath("size4_128x96.flv"));
  std::vector<unsigned char> reference = vktest::ReadGzip(vktest::FixturePath("size4_128x96.yuv.gz"));
  ASSERT_FALSE(tags.empty());
  const int width = 128, height = 96;
  const size_t frameBytes = width * height + 2 * (width / 2) * (height / 2);
  ASSERT_EQ(tags.size() * frameBytes, reference.size());

  CountingAllocator allocator;
  IVideoDecompressorInstance* instance = Create(&allocator);
  ASSERT_NE(nullptr, instance);
  const IVideoDecompressorInstanceFunctions* f = instance->mpFunctions;
  EXPECT_EQ(1, f->EmbeddedIsKeyFrame(instance, tags[0].data() + 1, tags[0].size() - 1, true));

  for (size_t n = 0; n < tags.size(); ++n) {
    SCOPED_TRACE("picture " + std::to_string(n));
    vktest::Request probe(tags[n]);
    ASSERT_EQ(1, f->GetFrameDimensions(instance, &probe.r));
    ASSERT_EQ(static_cast<uint32_t>(width), probe.width);
    ASSERT_EQ(static_cast<uint32_t>(height), probe.height);
    EXPECT_EQ(7, probe.decoded);  // the probe decodes nothing

    std::vector<uint32_t> pixels(width * height, 0x12345678u);
    vktest::Request request(tags[n]);
    request.width = width;
    request.height = height;
    request.r.mTargetStride = width * 4;
    request.r.mpTargetPixels = pixels.data();
    ASSERT_EQ(1, f->DecompressFrame(instance, &request.r));
    EXPECT_EQ(0, request.decoded);
    Difference d = Compare(pixels, &reference[n * frameBytes], width, height);
    EXPECT_LT(d.mean, 1.0);  // about 0.45: chroma placement and rounding
    EXPECT_LE(d.max, 16);

    // The blits read the same picture back.
    std::vector<uint32_t> row(width);
    IVideoBlitTo32Struct span{0, height / 2, width, row.data()};
    ASSERT_EQ(1, f->BlitTo32(instance, &span));
    EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.begin() + (height / 2) * width));
  }
  Destroy(instance);
  EXPECT_EQ(nullptr, VideoDecompressorSlot(2));
  EXPECT_EQ(0u, allocator.Live());
  EXPECT_EQ(0, allocator.BadDeletes());
}
