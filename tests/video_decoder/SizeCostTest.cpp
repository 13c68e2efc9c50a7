// What a small tag may cost: pictures too large for the device are refused before anything is
// allocated, a picture commits only the memory its data fills, and size changes keep the buffers
// that still fit. Cost is what the allocator's pages show, never a time.
#include <gtest/gtest.h>

#include <vector>

#include "CodeTables.h"
#include "CommitAllocator.h"
#include "DecompressContext.h"
#include "H263Decoder.h"
#include "VelvikDecompressor.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

const size_t kTagBytes = 19;
const size_t kMiB = 1 << 20;

// A 19-byte FLV video tag: tag byte, a header with 16-bit sizes, then the start of the picture
// (intra macroblocks of DC values, or skipped macroblocks), cut at 19 bytes.
std::vector<unsigned char> SmallTag(int type, int width, int height) {
  BitWriter w;
  w.Put(type == 0 ? 0x12 : 0x22, 8);
  HeaderFields h;
  h.sizeCode = 1;
  h.width = width;
  h.height = height;
  h.type = type;
  PutHeader(w, h);
  while (w.BitCount() < kTagBytes * 8) {
    if (type == 0) {
      w.PutCode(kMcbpcIntraCodes, 0);
      w.PutCode(kCbpyCodes, 0);
      for (int b = 0; b < 6; ++b) w.Put(0x80, 8);
    } else {
      w.Put(1, 1);  // not coded
    }
  }
  std::vector<unsigned char> bytes = w.Bytes();
  bytes.resize(kTagBytes);
  return bytes;
}

// The six bordered planes of a picture size.
size_t PlaneBytes(int width, int height) {
  const size_t pw = (width + 15) & ~15, ph = (height + 15) & ~15;
  return 2 * ((pw + 32) * (ph + 32) + 2 * (pw / 2 + 32) * (ph / 2 + 32));
}

struct CostedDecoder {
  CommitAllocator allocator;
  VelvikVideoDecompressor* d = new VelvikVideoDecompressor(&allocator);
  ~CostedDecoder() {
    delete d;
    EXPECT_EQ(0u, allocator.Live());
  }
  int Decode(std::vector<unsigned char> tag) {
    Request r(std::move(tag));
    return d->DecompressFrame(&r.r);
  }
  const DecompressContext_t* c() const { return static_cast<const DecompressContext_t*>(d->Context()); }
};

TEST(SizeCostTest, PicturesLargerThanTheDeviceShowsAreRefusedBeforeAnyAllocation) {
  const struct {
    int width, height;
  } cases[] = {{2049, 16}, {16, 2049}, {4096, 4096}, {16384, 16384}, {32768, 32768}, {65000, 65000}, {65535, 65535}};
  for (const auto& c : cases) {
    for (int type : {0, 1, 3}) {
      CostedDecoder dec;
      ASSERT_EQ(1, dec.Decode(EmptyPicture(4, 0, 0, 0x12)));
      const unsigned char* shown = dec.c()->mpPlanes[0];
      const long allocations = dec.allocator.Allocations();
      EXPECT_EQ(0, dec.Decode(SmallTag(type, c.width, c.height))) << c.width << "x" << c.height << " type " << type;
      EXPECT_EQ(allocations, dec.allocator.Allocations()) << c.width << "x" << c.height;
      // The decoder goes on with its size and its picture.
      ASSERT_NE(nullptr, dec.c());
      EXPECT_EQ(128, dec.c()->mWidth);
      EXPECT_EQ(shown, dec.c()->mpPlanes[0]);
      EXPECT_EQ(1, dec.Decode(EmptyPicture(4, 0, 0, 0x12)));
    }
  }
  // The largest accepted size, and the frame-level interface's own bound.
  CostedDecoder dec;
  EXPECT_EQ(1, dec.Decode(SmallTag(3, 2048, 2048)));
  EXPECT_EQ(2048, dec.c()->mWidth);
  EXPECT_EQ(nullptr, DecompressOpen(kMaxPictureSide + 1, 16, &dec.allocator));
  EXPECT_EQ(nullptr, DecompressOpen(16, kMaxPictureSide + 1, &dec.allocator));
}

// Planes are allocated for the size but committed only where a picture's data reaches; the
// picture types that read a buffer no picture filled yet commit that one buffer, never both.
TEST(SizeCostTest, ASmallTagCommitsOnlyWhatItsPictureFills) {
  const struct {
    int type;
    size_t maxTouched;
  } cases[] = {{0, kMiB},
               {1, PlaneBytes(2048, 2048) / 2 + kMiB},
               {2, PlaneBytes(2048, 2048) / 2 + kMiB},
               {3, PlaneBytes(2048, 2048) / 2 + kMiB}};
  for (const auto& c : cases) {
    CostedDecoder dec;
    dec.Decode(SmallTag(c.type, 2048, 2048));
    ASSERT_NE(nullptr, dec.c()) << "type " << c.type;
    EXPECT_GE(dec.allocator.LiveBytes(), PlaneBytes(2048, 2048));
    EXPECT_LE(dec.allocator.TouchedBytes(), c.maxTouched) << "type " << c.type;
  }
  // What a whole picture fills is committed: the measure sees it.
  CostedDecoder dec;
  EXPECT_EQ(1, dec.Decode(SmallTag(3, 2048, 2048)));
  EXPECT_GE(dec.allocator.TouchedBytes(), 2048u * 2048u);
}

// Tags alternating between two sizes reopen nothing once both sizes have been seen; sizes over
// the bound never allocate; a much smaller size gives the large buffers back.
TEST(SizeCostTest, AlternatingSizesKeepTheirBuffers) {
  {
    CostedDecoder dec;
    for (int i = 0; i < 20; ++i) {
      if (i == 2) { EXPECT_LE(dec.allocator.TouchedBytes(), 2 * kMiB); }
      const long allocations = dec.allocator.Allocations();
      dec.Decode(SmallTag(0, i % 2 ? 2048 : 2032, 2048));
      ASSERT_NE(nullptr, dec.c());
      EXPECT_EQ(i % 2 ? 2048 : 2032, dec.c()->mWidth);
      if (i >= 2) { EXPECT_EQ(allocations, dec.allocator.Allocations()) << "tag " << i; }
    }
    EXPECT_LE(dec.allocator.TouchedBytes(), 2 * kMiB);
    EXPECT_LE(dec.allocator.LiveBytes(), PlaneBytes(2048, 2048) + kMiB);

    EXPECT_EQ(1, dec.Decode(SmallTag(3, 128, 96)));
    EXPECT_LE(dec.allocator.LiveBytes(), kMiB);
  }
  CostedDecoder dec;
  const long allocations = dec.allocator.Allocations();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(0, dec.Decode(SmallTag(0, i % 2 ? 4096 : 4080, 4096)));
  EXPECT_EQ(allocations, dec.allocator.Allocations());
}

}  // namespace
