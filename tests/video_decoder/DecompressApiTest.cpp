// The frame-level interface: opening with every allocation failing in turn, size changes,
// truncated pictures, and the support allocator's aligned blocks.
#include <gtest/gtest.h>

#include <velvik/Decompress.h>
#include "DecompressContext.h"
#include "H263Decoder.h"
#include "VelvikSupport.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

TEST(DecompressApiTest, AllocationFailureAtEachStepOfOpeningLeavesNothingBehind) {
  long steps = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 200);
    CountingAllocator allocator;
    allocator.FailAt(n);
    void* context = DecompressOpen(176, 144, &allocator);
    if (context != nullptr) {
      EXPECT_LT(allocator.Allocations(), n);
      steps = n - 1;
      DecompressClose(context);
      EXPECT_EQ(0u, allocator.Live());
      break;
    }
    EXPECT_EQ(0u, allocator.Live()) << "failing allocation " << n;
    EXPECT_EQ(0, allocator.BadDeletes());
  }
  // Context, plane record, state, support, decode-table levels, reader, six planes, three
  // arrays, colour table: every one of them was a step.
  EXPECT_GT(steps, 15);
}

TEST(DecompressApiTest, SizeChangesAndTruncatedHeaders) {
  CountingAllocator allocator;
  void* context = DecompressOpen(128, 96, &allocator);
  ASSERT_NE(nullptr, context);
  std::vector<unsigned char> same = EmptyPicture(4);
  EXPECT_EQ(0, DecompressFrame(context, same.data(), same.size(), nullptr));
  auto* c = static_cast<DecompressContext_t*>(context);
  ASSERT_NE(nullptr, c->mpPlanes[0]);
  EXPECT_EQ(128 + 32, c->mLumaStride);
  EXPECT_EQ(64 + 32, c->mChromaStride);

  std::vector<unsigned char> other = EmptyPicture(3);
  EXPECT_EQ(30, DecompressFrame(context, other.data(), other.size(), nullptr));
  // Cut inside the size fields: the size reads as 0 x 0, which is no size change but a
  // picture that ran out of data; the context stays as it is.
  std::vector<unsigned char> cut = EmptyPicture(1, 400, 300);
  cut.resize(6);
  EXPECT_EQ(4, DecompressFrame(context, cut.data(), cut.size(), nullptr));
  unsigned char bad[] = {0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
  EXPECT_EQ(12, DecompressFrame(context, bad, sizeof bad, nullptr));
  EXPECT_EQ(12, DecompressFrame(context, nullptr, 0, nullptr));
  EXPECT_EQ(12, DecompressFrame(nullptr, same.data(), same.size(), nullptr));
  EXPECT_EQ(0, DecompressClose(context));
  EXPECT_EQ(0, DecompressClose(nullptr));
  EXPECT_EQ(0u, allocator.Live());
}

TEST(DecompressApiTest, SupportBlocksAreAlignedAndGoBackWhole) {
  CountingAllocator allocator;
  CVelvikSupport support(&allocator);
  for (uint64_t size : {0ull, 1ull, 31ull, 32ull, 1000ull}) {
    auto* p = static_cast<unsigned char*>(support.VKAllocPtrSet(size, 0xAB));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 32);
    for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(0xAB, p[i]);
    for (uint32_t alignment : {4u, 12u, 32u, 64u}) {
      auto* q = static_cast<unsigned char*>(support.VKAllocPtrAligned(size, alignment));
      ASSERT_NE(nullptr, q);
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % alignment);
      std::fill(q, q + size, 0x11);
      support.VKFreePtrAligned(q);
    }
    support.VKFreePtr(p);
  }
  EXPECT_EQ(nullptr, support.VKAllocPtrAligned(16, 6));
  EXPECT_EQ(nullptr, support.VKAllocPtr(0xFFFFFFF0ull));
  support.VKFreePtr(nullptr);
  support.VKFreePtrAligned(nullptr);
  EXPECT_EQ(0u, allocator.Live());
  EXPECT_EQ(0, allocator.BadDeletes());
}

}  // namespace
