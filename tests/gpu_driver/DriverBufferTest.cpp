// Buffer objects, vertex streams and EGL images in device memory: blocks kept while the driver
// is their only owner, moved (never overwritten) while the core may still read them, and
// allocation failures reported with the object left whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <tg4/Buffer.h>
#include "pxgpu/host/GpuSimControl.h"

namespace {

namespace sim = pxgpu::sim;

// Larger than any heap the tests before made, so that it needs a new block from the device.
constexpr uint32_t kLarge = 0x100000;

// Nothing more comes from the device from here on.
void CapDeviceMemory() {
  uint64_t live = sim::GetMemoryStats().liveBytes;
  // Every test that calls this lifts the cap again with SetByteCap(0).
  sim::SetByteCap(live > 0 ? live : 1);  // a cap of 0 would mean none
}

// A block that still fits is reused. With the last argument 1, a grown block takes the old
// contents up to the old size.
TEST(DriverBuffer, AllocKeepsASingleOwnersBlockAndCopiesWhenAsked) {
  auto* buffer = new EGL::Buffer;
  EXPECT_EQ(EGL::kGlStaticDraw, buffer->GetUsage());
  EXPECT_EQ(0u, buffer->GetPhysicalAddress());
  EXPECT_EQ(nullptr, buffer->GetVirtualPointer());
  // The usage value is stored as given.
  ASSERT_EQ(1, buffer->Alloc(64, 0x88E8, 0));
  EXPECT_EQ(0x88E8u, buffer->GetUsage());
  EGL::Memory* memory = buffer->GetMemory();
  std::vector<uint8_t> bytes(64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
  std::memcpy(buffer->GetVirtualPointer(), bytes.data(), 64);

  ASSERT_EQ(1, buffer->Alloc(32, 0x88E4, 0));  // fits: same block
  EXPECT_EQ(memory, buffer->GetMemory());
  EXPECT_EQ(32u, buffer->GetSize());
  ASSERT_EQ(1, buffer->Alloc(32, 0x88E4, 1));
  // Only 32 bytes come along because the size was already 32, not the original 64.
  ASSERT_EQ(1, buffer->Alloc(128, 0x88E4, 1));  // grows: the first 32 bytes come along
  EXPECT_NE(memory, buffer->GetMemory());
  EXPECT_EQ(128u, buffer->GetSize());
  EXPECT_EQ(0, std::memcmp(bytes.data(), buffer->GetVirtualPointer(), 32));
  EXPECT_EQ(buffer->GetMemory()->GetPhysical(), buffer->GetPhysicalAddress());
  buffer->Release();
}

// With a second reference on the memory, CopyFrom takes a new block, copies the old contents and
// then the new bytes, and returns the byte count. The block the core reads is left as it was.
TEST(DriverBuffer, CopyFromMovesMemoryTheCoreStillReads) {
  auto* buffer = new EGL::Buffer;
  ASSERT_EQ(1, buffer->Alloc(64, EGL::kGlStaticDraw, 0));
  std::vector<uint8_t> before(64, 0xAB);
  std::memcpy(buffer->GetVirtualPointer(), before.data(), 64);
  EGL::Memory* inFlight = buffer->GetMemory();
  inFlight->AddRef();  // as a command buffer does

  const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(16, buffer->CopyFrom(0, data, 16));
  EXPECT_NE(inFlight, buffer->GetMemory());
  EXPECT_EQ(64u, buffer->GetSize());
  const auto* now = static_cast<const uint8_t*>(buffer->GetVirtualPointer());
  EXPECT_EQ(0, std::memcmp(data, now, 16));
  EXPECT_EQ(0, std::memcmp(before.data() + 16, now + 16, 48));
  EXPECT_EQ(0, std::memcmp(before.data(), inFlight->GetVirtual(), 64));  // what the core reads is untouched
  inFlight->Release();

  // A single owner's memory is written in place.
  EGL::Memory* own = buffer->GetMemory();
  // 60 + 4 = 64 ends exactly at the buffer's size.
  EXPECT_EQ(4, buffer->CopyFrom(60, data, 4));
  EXPECT_EQ(own, buffer->GetMemory());
  EXPECT_EQ(0, std::memcmp(data, now + 60, 4));

  // 61 + 4 = 65 runs past 64. In 0xFFFFFFF0 + 0x20 the sum wraps to 0x10 in 32 bits and must still
  // be refused.
  EXPECT_EQ(0, buffer->CopyFrom(61, data, 4));
  EXPECT_EQ(0, buffer->CopyFrom(0xFFFFFFF0u, data, 0x20));
  EXPECT_EQ(0, buffer->CopyFrom(0, nullptr, 4));
  buffer->Release();
  auto* empty = new EGL::Buffer;
  EXPECT_EQ(0, empty->CopyFrom(0, data, 0));
  empty->Release();
}

// The shared memory forces CopyFrom to need a new block, which the cap denies. The buffer keeps
// its size, memory and contents.
TEST(DriverBuffer, AFailedMoveKeepsTheBufferAndCopiesNothing) {
  auto* buffer = new EGL::Buffer;
  ASSERT_EQ(1, buffer->Alloc(kLarge, EGL::kGlStaticDraw, 0));
  std::memset(buffer->GetVirtualPointer(), 0x5A, kLarge);
  EGL::Memory* inFlight = buffer->GetMemory();
  inFlight->AddRef();
  CapDeviceMemory();
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(0, buffer->CopyFrom(0, data, 4));
  EXPECT_EQ(kLarge, buffer->GetSize());
  EXPECT_EQ(inFlight, buffer->GetMemory());
  EXPECT_EQ(0x5A, inFlight->GetVirtual()[0]);

  EXPECT_EQ(0, buffer->Alloc(kLarge + 4, EGL::kGlStaticDraw, 1));  // the old memory stays, the size is 0
  EXPECT_EQ(inFlight, buffer->GetMemory());
  EXPECT_EQ(0u, buffer->GetSize());
  // The cap is lifted before releasing, so later tests get memory again.
  sim::SetByteCap(0);
  inFlight->Release();
  buffer->Release();
}

// A fitting block is reused while the object is its only owner. Once a command buffer holds it,
// Alloc takes a new block and leaves the old address and bytes alone.
TEST(DriverVertexObject, AllocKeepsTheBlockUnlessTheCoreHoldsIt) {
  auto* vertices = new EGL::VertexObject;
  vertices->SetStream(0, nullptr, 0);  // does nothing
  ASSERT_EQ(1, vertices->Alloc(256));
  EGL::Memory* memory = vertices->GetMemory();
  ASSERT_NE(nullptr, memory);
  uint32_t physical = memory->GetPhysical();
  ASSERT_EQ(1, vertices->Alloc(64));
  EXPECT_EQ(memory, vertices->GetMemory());
  EXPECT_EQ(physical, memory->GetPhysical());

  memory->AddRef();  // a command buffer still reads it
  std::memset(memory->GetVirtual(), 0x33, 64);
  ASSERT_EQ(1, vertices->Alloc(64));
  EXPECT_NE(memory, vertices->GetMemory());
  EXPECT_EQ(physical, memory->GetPhysical());
  EXPECT_EQ(0x33, memory->GetVirtual()[63]);
  memory->Release();

  CapDeviceMemory();
  EXPECT_EQ(0, vertices->Alloc(kLarge));
  sim::SetByteCap(0);
  vertices->Release();
}

TEST(DriverImage, CreateLaysOutRowsAndEnableSwizzleFollowsTheSize) {
  EGL::Image image;
  // Stride 0 means width × bytes per pixel, 10 × 4 = 40. The memory is 40 × 4 rows = 160 bytes.
  ASSERT_EQ(1, image.Create(10, 4, 0, 4, nullptr));
  EXPECT_EQ(40u, image.GetStride());
  ASSERT_NE(nullptr, image.GetMemory());
  EXPECT_EQ(160u, image.GetMemory()->GetSize());
  EXPECT_EQ(0u, image.GetMemory()->GetPhysical() % 64);
  image.EnableSwizzle(1);
  EXPECT_EQ(1u, image.GetSwizzle());  // 10 | 4 = 14
  image.EnableSwizzle(0);
  EXPECT_EQ(0u, image.GetSwizzle());

  struct Case {
    uint32_t width, height, stride, bytesPerPixel;
    int result;
    uint32_t rowStride, swizzle;
  };
  // Every expected swizzle matches the trailing zero bits of width | height: 64 | 32 = 96 gives 5,
  // 8 | 8 gives 3, and 9 | 4 = 13 gives 0. A given stride such as 100 is kept. Zero width, zero
  // height, or 0x10000 × 0x10000 × 4 = 2^34 bytes are refused.
  const Case cases[] = {
      {64, 32, 0, 2, 1, 128, 5}, {8, 8, 100, 4, 1, 100, 3}, {9, 4, 0, 4, 1, 36, 0},
      {0, 4, 0, 4, 0, 0, 0},     {4, 0, 0, 4, 0, 0, 0},     {0x10000, 0x10000, 0, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The same image is reused, so a failed Create must also clear the stride, swizzle and memory
    // left by an earlier success.
    EXPECT_EQ(c.result, image.Create(c.width, c.height, c.stride, c.bytesPerPixel, nullptr)) << c.width;
    image.EnableSwizzle(1);
    EXPECT_EQ(c.rowStride, image.GetStride()) << c.width;
    EXPECT_EQ(c.swizzle, image.GetSwizzle()) << c.width;
    EXPECT_EQ(c.result == 1, image.GetMemory() != nullptr) << c.width;
  }
}

// The image takes a reference on given memory and drops it when a later Create fails or the image
// is destroyed. 8 × 9 × 4 = 288 bytes exceed the 256 allocated.
TEST(DriverImage, AGivenMemoryIsSharedAndMustHoldTheImage) {
  EGL::Memory* memory = __drv_memory_alloc(256, 64);
  ASSERT_NE(nullptr, memory);
  {
    EGL::Image image;
    ASSERT_EQ(1, image.Create(8, 8, 0, 4, memory));
    EXPECT_EQ(memory, image.GetMemory());
    EXPECT_EQ(1, memory->GetRefCount());
    EXPECT_EQ(0, image.Create(8, 9, 0, 4, memory));  // 288 bytes do not fit
    EXPECT_EQ(nullptr, image.GetMemory());
    EXPECT_EQ(0, memory->GetRefCount());
    ASSERT_EQ(1, image.Create(8, 8, 0, 4, memory));
  }
  EXPECT_EQ(0, memory->GetRefCount());
  memory->Release();
}

TEST(DriverImage, AFailedAllocationIsReported) {
  EGL::Image image;
  CapDeviceMemory();
  // 1024 × 512 × 4 bytes cannot come from the device under the cap. The failure also leaves the
  // width at 0.
  EXPECT_EQ(0, image.Create(1024, 512, 0, 4, nullptr));
  EXPECT_EQ(nullptr, image.GetMemory());
  EXPECT_EQ(0u, image.GetWidth());
  sim::SetByteCap(0);
}

}  // namespace
