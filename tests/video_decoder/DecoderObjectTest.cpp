// The decoder object: the FLV tag byte, the request record, the size-change retry, settings
// flags, key-frame and dimension probes, and decoders left without a context.
#include <gtest/gtest.h>

#include <velvik/Decompress.h>
#include "VelvikDecompressor.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

struct Decoder {
  CountingAllocator allocator;
  VelvikVideoDecompressor* d = new VelvikVideoDecompressor(&allocator);
  ~Decoder() {
    delete d;
    EXPECT_EQ(0u, allocator.Live());
    EXPECT_EQ(0, allocator.BadDeletes());
  }
};

TEST(DecoderObjectTest, TagByteOfFrameTypeZeroIsRefusedUntouchedAndOthersAreSkipped) {
  Decoder dec;
  Request zero(EmptyPicture(4, 0, 0, 0x0F));
  EXPECT_EQ(0, dec.d->DecompressFrame(&zero.r));
  EXPECT_EQ(zero.data.data(), zero.r.mpData);
  EXPECT_EQ(7, zero.decoded);

  Request key(EmptyPicture(4, 0, 0, 0x12));
  const uint32_t size = key.r.mDataSize;
  EXPECT_EQ(1, dec.d->DecompressFrame(&key.r));
  EXPECT_EQ(key.data.data() + 1, key.r.mpData);  // the record keeps the advanced values
  EXPECT_EQ(size - 1, key.r.mDataSize);
  EXPECT_EQ(0, key.decoded);
  EXPECT_EQ(128u, key.width);
  EXPECT_EQ(96u, key.height);

  // An empty body has no tag byte to read.
  Request empty(EmptyPicture(4, 0, 0, 0x12));
  empty.r.mDataSize = 0;
  EXPECT_EQ(0, dec.d->DecompressFrame(&empty.r));
  EXPECT_EQ(0u, empty.r.mDataSize);
}

TEST(DecoderObjectTest, AFirstPictureOfAnotherSizeIsDecodedThroughTheRetry) {
  Decoder dec;
  std::vector<std::vector<unsigned char>> tags = ReadFlvVideoTags(FixturePath("size5_320x240.flv"));
  ASSERT_FALSE(tags.empty());
  Request first(tags[0]);
  EXPECT_EQ(1, dec.d->DecompressFrame(&first.r));
  EXPECT_EQ(320u, first.width);
  EXPECT_EQ(240u, first.height);
  // And back to another size with a hand-made one.
  Request small(EmptyPicture(0, 8, 8), true);
  EXPECT_EQ(1, dec.d->DecompressFrame(&small.r));
  EXPECT_EQ(8u, small.width);
  EXPECT_EQ(8u, small.height);
}

TEST(DecoderObjectTest, ATargetImageOfAnotherSizeMakesTheCallFailWithoutWriting) {
  Decoder dec;
  std::vector<uint32_t> pixels(176 * 144, 0x12345678);
  Request req(EmptyPicture(4), true);
  req.width = 176;
  req.height = 144;
  req.r.mpTargetPixels = pixels.data();
  req.r.mTargetStride = 176 * 4;
  EXPECT_EQ(0, dec.d->DecompressFrame(&req.r));
  EXPECT_EQ(176u, req.width);
  EXPECT_EQ(144u, req.height);
  EXPECT_EQ(0x12345678u, pixels[0]);
}

TEST(DecoderObjectTest, SettingsFlagsChooseTheDeblockingMethod) {
  const struct {
    uint32_t flags;
    int method;
  } cases[] = {{2, 1}, {4, 2}, {8, 2}, {6, 2}, {1, 0}, {16, 0}};
  for (const auto& c : cases) {
    Decoder dec;
    DecompressSettings_t s = {8, 9};
    ASSERT_EQ(0, DecompressSetSettings(dec.d->Context(), &s));
    Request req(EmptyPicture(4), true);
    req.r.mSettingsFlags = c.flags;
    EXPECT_EQ(1, dec.d->DecompressFrame(&req.r));
    ASSERT_EQ(0, DecompressGetSettings(dec.d->Context(), &s));
    EXPECT_EQ(c.method, s.mDeblockingMethod) << "flags " << c.flags;
  }
  Decoder dec;
  DecompressSettings_t bad = {7, 1};
  EXPECT_EQ(16, DecompressSetSettings(dec.d->Context(), &bad));
  EXPECT_EQ(16, DecompressGetSettings(dec.d->Context(), &bad));
  Request untouched(EmptyPicture(4), true);  // flags 0 leave the setting alone
  DecompressSettings_t s = {8, 2};
  DecompressSetSettings(dec.d->Context(), &s);
  dec.d->DecompressFrame(&untouched.r);
  DecompressGetSettings(dec.d->Context(), &s);
  EXPECT_EQ(2, s.mDeblockingMethod);
}

TEST(DecoderObjectTest, KeyFrameProbeAndFrameDimensions) {
  Decoder dec;
  for (int type = 0; type < 4; ++type) {
    BitWriter w;
    HeaderFields h;
    h.type = type;
    PutHeader(w, h);
    std::vector<unsigned char> bytes = w.Bytes();
    EXPECT_EQ(type == 0 ? 1 : 0, dec.d->EmbeddedIsKeyFrame(bytes.data(), bytes.size(), true));
  }
  unsigned char bad[] = {0x00, 0x00, 0xC0, 0x00, 0x00};  // start code 3
  EXPECT_EQ(1, dec.d->EmbeddedIsKeyFrame(bad, sizeof bad, false));
  EXPECT_EQ(1, dec.d->FlushAfterSeek());

  Request dims(EmptyPicture(1, 400, 300, 0x22));
  EXPECT_EQ(1, dec.d->GetFrameDimensions(&dims.r));
  EXPECT_EQ(400u, dims.width);
  EXPECT_EQ(300u, dims.height);
  EXPECT_EQ(dims.data.data(), dims.r.mpData);
  EXPECT_EQ(7, dims.decoded);
  Request noTag(EmptyPicture(1, 400, 300), true);
  EXPECT_EQ(0, dec.d->GetFrameDimensions(&noTag.r));
  Request typeZero(EmptyPicture(1, 400, 300, 0x02));
  EXPECT_EQ(0, dec.d->GetFrameDimensions(&typeZero.r));
}

// Every allocation of the object's context fails in turn: the object is left without a context,
// answers 0 to everything, and keeps nothing.
TEST(DecoderObjectTest, WithoutAContextEveryCallAnswersZeroAndNothingLeaks) {
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 200);
    CountingAllocator allocator;
    allocator.FailAt(n);
    {
      VelvikVideoDecompressor d(&allocator);
      if (allocator.Allocations() < n) break;  // nothing was refused
      EXPECT_EQ(nullptr, d.Context());
      EXPECT_EQ(0u, allocator.Live()) << "failing allocation " << n;
      Request req(EmptyPicture(4), true);
      uint32_t pixel = 5;
      uint16_t half = 5;
      IVideoBlitTo32Struct b32{0, 0, 1, &pixel};
      IVideoBlitTo32SingleStruct s32{0, 0, &pixel};
      IVideoBlitTo16Struct b16{0, 0, 1, &half, 5};
      IVideoBlitTo16SingleStruct s16{0, 0, &half, 5};
      EXPECT_EQ(0, d.DecompressFrame(&req.r));
      EXPECT_EQ(0, d.GetFrameDimensions(&req.r));
      EXPECT_EQ(0, d.BlitTo32(&b32));
      EXPECT_EQ(0, d.BlitTo32Single(&s32));
      EXPECT_EQ(0, d.BlitTo16(&b16));
      EXPECT_EQ(0, d.BlitTo16Single(&s16));
      EXPECT_EQ(5u, pixel);
      EXPECT_EQ(5u, half);
    }
    EXPECT_EQ(0u, allocator.Live());
    EXPECT_EQ(0, allocator.BadDeletes());
  }
}

// A size change is followed once; taking the new size may fail for want of memory, which leaves
// the object without a context. A size over the bound is refused without touching the context.
TEST(DecoderObjectTest, ASizeWhosePlanesCannotBeAllocatedLeavesNoContext) {
  Decoder dec;
  Request huge(EmptyPicture(1, 65535, 65535), true);
  EXPECT_EQ(0, dec.d->DecompressFrame(&huge.r));
  EXPECT_NE(nullptr, dec.d->Context());
  dec.allocator.FailAt(dec.allocator.Allocations() + 1);
  Request larger(EmptyPicture(1, 400, 300), true);
  EXPECT_EQ(0, dec.d->DecompressFrame(&larger.r));
  EXPECT_EQ(nullptr, dec.d->Context());
  EXPECT_EQ(0u, dec.allocator.Live());
  Request next(EmptyPicture(4), true);
  EXPECT_EQ(0, dec.d->DecompressFrame(&next.r));
}

}  // namespace
