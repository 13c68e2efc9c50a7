// The codec contract: registration, component counts, instance creation and its table, and the
// allocator discipline (every block back to its allocator, nothing left after a failure).
#include <gtest/gtest.h>

#include <velvik/VideoCodec.h>
#include "Allocator.h"
#include "VelvikTestSupport.h"

using vktest::CountingAllocator;
using vktest::RecordingBroker;

namespace {

// The framework object is built from the broker and allocator, so those two members must be
// declared before it.
struct Host {
  CountingAllocator allocator;
  RecordingBroker broker;
  CFFrameworkObject framework{&broker, &allocator};

  IVideoDecompressorComponent* Component() {
    // Creating an instance goes through the broker, which reaches the creation function only after
    // RegisterComponents has given it that function.
    EXPECT_EQ(0, RegisterComponents(&broker));
    IGenericComponent* created = nullptr;
    EXPECT_EQ(0, broker.mpFunctions->CreateInstance(&broker, 0, 0, &framework, &created));
    return reinterpret_cast<IVideoDecompressorComponent*>(created);
  }
};

TEST(ContractTest, RegistersItsCreationFunctionUnderId770AndPassesTheBrokerResultOn) {
  RecordingBroker broker;
  EXPECT_EQ(0, RegisterComponents(&broker));
  ASSERT_EQ(1u, broker.mCalls.size());
  EXPECT_EQ("register", broker.mCalls[0].mWhat);
  EXPECT_EQ(770u, broker.mCalls[0].mId);
  EXPECT_EQ(0u, broker.mCalls[0].mA);
  EXPECT_EQ(0u, broker.mCalls[0].mB);
  // The broker's result is returned unchanged. A null broker also gives -3.
  broker.mRegisterResult = -3;
  EXPECT_EQ(-3, RegisterComponents(&broker));
  EXPECT_EQ(-3, RegisterComponents(nullptr));
}

TEST(ContractTest, ComponentCreationRefusesAFilledReservedSlotWithoutAllocating) {
  Host host;
  ASSERT_EQ(0, RegisterComponents(&host.broker));
  // The reserved slot must be null on entry. A non-null slot is refused with -2 before any
  // allocation, and the result is still set to null.
  auto* filled = reinterpret_cast<IGenericComponentFunctions*>(&host);
  IGenericComponent* result = reinterpret_cast<IGenericComponent*>(&host);
  EXPECT_EQ(-2, host.broker.mpCreate(&host.framework, &filled, &result));
  EXPECT_EQ(nullptr, result);
  EXPECT_EQ(0, host.allocator.Allocations());

  // When the first allocation fails, the same -2 comes back and no block is left live.
  host.allocator.FailAt(1);
  IGenericComponentFunctions* none = nullptr;
  EXPECT_EQ(-2, host.broker.mpCreate(&host.framework, &none, &result));
  EXPECT_EQ(nullptr, result);
  EXPECT_EQ(0u, host.allocator.Live());
}

TEST(ContractTest, RetainReleaseCountsAndTheLastReleaseUnregistersAndFrees) {
  Host host;
  IVideoDecompressorComponent* c = host.Component();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1u, host.allocator.Live());
  const auto* t = c->mpFunctions;
  // Retain returns the count after incrementing, and the count starts at 0 after creation, so the
  // first Retain returns 1.
  EXPECT_EQ(1, t->Retain(c));
  EXPECT_EQ(2, t->Retain(c));
  EXPECT_EQ(1, t->Release(c));
  // Releasing down to 1 does not contact the broker. Only the release that reaches 0 records a
  // release of id 770 and frees the component's one block.
  EXPECT_EQ(1u, host.broker.mCalls.size());
  EXPECT_EQ(0, t->Release(c));
  ASSERT_EQ(2u, host.broker.mCalls.size());
  EXPECT_EQ("release", host.broker.mCalls[1].mWhat);
  EXPECT_EQ(770u, host.broker.mCalls[1].mId);
  EXPECT_EQ(0u, host.broker.mCalls[1].mA);
  EXPECT_EQ(0u, host.allocator.Live());
  EXPECT_EQ(0, host.allocator.BadDeletes());
}

TEST(ContractTest, InstanceTableAnswersCodecAndFlushAndRefusesANullInstance) {
  Host host;
  IVideoDecompressorComponent* c = host.Component();
  c->mpFunctions->Retain(c);
  // The instance reports the subtype 2 it was created with at index 0, and -1 for any other index.
  IVideoDecompressorInstance* i = c->mpFunctions->CreateDecompressor(c, 2);
  ASSERT_NE(nullptr, i);
  const auto* t = i->mpFunctions;
  EXPECT_EQ(2, t->CodecSubType(i, 0));
  EXPECT_EQ(-1, t->CodecSubType(i, 1));
  EXPECT_EQ(0, t->FlushAfterSeek(i));
  uint32_t black = 0;
  IVideoBlitTo32SingleStruct pixel{0, 0, &black};
  // A non-null instance passes the call through to the decoder, which returns 1 and writes opaque
  // black because no picture exists yet.
  EXPECT_EQ(1, t->BlitTo32Single(i, &pixel));  // reaches the decoder: no picture yet
  EXPECT_EQ(0xFF000000u, black);

  IVideoDecompressDataStruct request{};
  IVideoBlitTo32Struct b32{};
  IVideoBlitTo32SingleStruct s32{};
  IVideoBlitTo16Struct b16{};
  IVideoBlitTo16SingleStruct s16{};
  unsigned char byte = 0x12;
  // With a null instance, every table entry returns 0 without using its arguments.
  EXPECT_EQ(0, t->CodecSubType(nullptr, 0));
  EXPECT_EQ(0, t->EmbeddedIsKeyFrame(nullptr, &byte, 1, false));
  EXPECT_EQ(0, t->DecompressFrame(nullptr, &request));
  EXPECT_EQ(0, t->BlitTo32(nullptr, &b32));
  EXPECT_EQ(0, t->BlitTo32Single(nullptr, &s32));
  EXPECT_EQ(0, t->BlitTo16(nullptr, &b16));
  EXPECT_EQ(0, t->BlitTo16Single(nullptr, &s16));
  EXPECT_EQ(0, t->GetFrameDimensions(nullptr, &request));

  c->mpFunctions->DestroyDecompressor(c, i);
  // Destroying a null instance is allowed and frees nothing.
  c->mpFunctions->DestroyDecompressor(c, nullptr);
  EXPECT_EQ(1u, host.allocator.Live());  // the component
  EXPECT_EQ(0, c->mpFunctions->Release(c));
  EXPECT_EQ(0u, host.allocator.Live());
  EXPECT_EQ(0, host.allocator.BadDeletes());
}

// Every allocation of an instance in turn fails: the instance block and the decoder object give
// null with nothing left; later ones leave an instance whose decoder has no context.
TEST(ContractTest, AllocationFailureAtEachStepOfCreateDecompressorLeavesNothingBehind) {
  Host host;
  IVideoDecompressorComponent* c = host.Component();
  c->mpFunctions->Retain(c);
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 200) << "too many allocations";
    const long before = host.allocator.Allocations();
    // FailAt makes the nth allocation of this call fail. For example, if creation needs 5
    // allocations, n of 6 lets the call succeed, so nothing is refused and the loop ends.
    host.allocator.FailAt(before + n);
    IVideoDecompressorInstance* i = c->mpFunctions->CreateDecompressor(c, 2);
    host.allocator.FailAt(0);
    // The failure counts as hit only if the call attempted at least n allocations.
    const bool refused = host.allocator.Allocations() - before >= n;
    if (n <= 2) { EXPECT_EQ(nullptr, i) << "failing allocation " << n; }
    if (i != nullptr) { c->mpFunctions->DestroyDecompressor(c, i); }
    // One block, the component itself, must stay live whether creation failed or the instance was
    // destroyed.
    EXPECT_EQ(1u, host.allocator.Live()) << "failing allocation " << n;
    if (!refused) break;
  }
  EXPECT_EQ(0, host.allocator.BadDeletes());
  c->mpFunctions->Release(c);
  EXPECT_EQ(0u, host.allocator.Live());
}

TEST(ContractTest, BlocksCarryTheirAllocatorAndOversizedRequestsAreRefused) {
  CountingAllocator a, b;
  // IAllocator_Free takes only the block, so each block must carry its allocator. Freeing B's
  // block before A's checks that.
  void* fromA = IAllocator_Malloc(&a, 100);
  void* fromB = IAllocator_Malloc(&b, 100);
  ASSERT_NE(nullptr, fromA);
  ASSERT_NE(nullptr, fromB);
  // The address returned is 16-byte aligned but is not the block the host gave out, so the host
  // does not recognise it.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(fromA) % 16);
  EXPECT_FALSE(a.Owns(fromA));  // the host sees the block's start, never the address used
  IAllocator_Free(fromB);
  IAllocator_Free(fromA);
  IAllocator_Free(nullptr);
  EXPECT_EQ(0u, a.Live());
  EXPECT_EQ(0u, b.Live());
  EXPECT_EQ(0, a.BadDeletes() + b.BadDeletes());

  // Oversized requests and a null allocator give null before reaching the host, so only fromA
  // counts as an allocation.
  EXPECT_EQ(nullptr, IAllocator_Malloc(&a, 0xFFFFFFFFu));
  EXPECT_EQ(nullptr, IAllocator_MallocLarge(&a, 0x100000000ull));
  EXPECT_EQ(nullptr, IAllocator_Malloc(nullptr, 4));
  EXPECT_EQ(1, a.Allocations());  // only the first block reached the host
}

}  // namespace
