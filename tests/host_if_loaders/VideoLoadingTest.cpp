// Video decompressor loading by FLV codec id, with test decoder libraries found through the
// loader's search path: "libvelvik.so" counts every call, "libon2.so" has no registration.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <hostif/HostIfExports.h>
#include <velvik/VideoCodec.h>
#include "FakeVideoCounts.h"
#include "TestPlayer.h"
#include "loaders/VideoDecompressorLibrary.h"

namespace {
// Each test gets a started player and two allocators; TearDown frees them and clears
// FAKE_VIDEO_MODE so a mode a test sets cannot reach the next test.
class VideoLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(player.Start());
    ASSERT_EQ(0, CFAllocator_CreateComponentSingleton(&allocator));
    ASSERT_EQ(0, CFAllocator_CreateComponentSingleton(&second));
  }
  void TearDown() override {
    CFAllocator_FreeComponentSingleton(allocator);
    CFAllocator_FreeComponentSingleton(second);
    unsetenv("FAKE_VIDEO_MODE");
  }

  // With no allocator given, the fixture's first one is used.
  IVideoDecompressorInstance* Create(unsigned long codec, IAllocator* a = nullptr) {
    return player.mTables.video.CreateDecompressor(&player.mMovie, a != nullptr ? a : allocator, codec);
  }
  void Destroy(IVideoDecompressorInstance* i) { player.mTables.video.DestroyDecompressor(&player.mMovie, i); }

  // RTLD_NOLOAD only finds a library already in the process, so this check opens nothing itself.
  static void* Loaded(const char* name) { return dlopen(name, RTLD_NOW | RTLD_NOLOAD); }
  // The fake's counters, reached through its FakeVideoGetCounts entry; null while libvelvik.so is
  // not loaded.
  static FakeVideoCounts* Counts() {
    void* lib = Loaded("libvelvik.so");
    if (lib == nullptr) return nullptr;
    auto get = reinterpret_cast<FakeVideoCounts* (*)()>(dlsym(lib, "FakeVideoGetCounts"));
    return get != nullptr ? get() : nullptr;
  }

  TestPlayer player;
  IAllocator* allocator = nullptr;
  IAllocator* second = nullptr;
};
}  // namespace

TEST_F(VideoLoading, TwoCreationsOneLoadTwoDestroysOneRelease) {
  IVideoDecompressorInstance* a = Create(2);
  ASSERT_NE(nullptr, a);
  IVideoDecompressorInstance* b = Create(2, second);
  ASSERT_NE(nullptr, b);
  FakeVideoCounts* c = Counts();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1, c->registerComponents);
  // Two creations share one registration and one component; only the decompressor instance is made
  // twice.
  EXPECT_EQ(1, c->createComponent);
  EXPECT_EQ(1, c->retain);
  EXPECT_EQ(2, c->createDecompressor);
  EXPECT_EQ(second, c->allocatorSeen);  // each instance from its own creation's allocator
  PlatformDynamicLibrary_VideoDecompressor* lib = VideoDecompressorSlot(2);
  ASSERT_NE(nullptr, lib);
  // The slot counts two live instances over one load.
  EXPECT_EQ(2, lib->mUseCount);
  EXPECT_EQ(1u, lib->mLoadCount);
  EXPECT_EQ(nullptr, lib->mFramework.mpAllocator);  // null outside creation calls

  Destroy(a);
  // With one instance still live the component is not released and the slot stays.
  EXPECT_EQ(0, c->release);
  EXPECT_EQ(lib, VideoDecompressorSlot(2));
  Destroy(b);
  EXPECT_EQ(2, c->destroyDecompressor);
  // The second destroy takes the use count to zero: one release, and the slot is emptied.
  EXPECT_EQ(1, c->release);
  EXPECT_EQ(0, c->releaseComponentResult);  // it unregistered from our broker
  EXPECT_EQ(0, c->liveComponents);
  EXPECT_EQ(0, c->liveInstances);
  EXPECT_EQ(nullptr, VideoDecompressorSlot(2));
  EXPECT_NE(nullptr, Loaded("libvelvik.so"));  // never closed

  IVideoDecompressorInstance* again = Create(2);  // starts again from scratch
  ASSERT_NE(nullptr, again);
  // Registration and component creation run again, raising both counts to 2.
  EXPECT_EQ(2, c->registerComponents);
  EXPECT_EQ(2, c->createComponent);
  Destroy(again);
  EXPECT_EQ(0, c->liveComponents);
}

TEST_F(VideoLoading, CodecIdsOutsideTheTableAndWithoutALibrary) {
  EXPECT_EQ(nullptr, Create(3));
  EXPECT_EQ(nullptr, Create(5));
  EXPECT_EQ(nullptr, Loaded("libvelvik.so"));  // nothing was opened
  EXPECT_EQ(nullptr, Create(7));               // names no library
  EXPECT_EQ(nullptr, VideoDecompressorSlot(7));
  testing::internal::CaptureStdout();
  // Codec 4's library opens and stays loaded, but creation fails without output and keeps no slot.
  EXPECT_EQ(nullptr, Create(4));  // opens, but has no RegisterComponents: no message
  EXPECT_EQ(nullptr, Create(4));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_NE(nullptr, Loaded("libon2.so"));
  EXPECT_EQ(nullptr, VideoDecompressorSlot(4));
}

TEST_F(VideoLoading, RefusalsKeepNothing) {
  setenv("FAKE_VIDEO_MODE", "refuse-register", 1);
  EXPECT_EQ(nullptr, Create(2));
  EXPECT_EQ(nullptr, VideoDecompressorSlot(2));
  setenv("FAKE_VIDEO_MODE", "refuse-component", 1);
  EXPECT_EQ(nullptr, Create(2));
  EXPECT_EQ(nullptr, VideoDecompressorSlot(2));
  FakeVideoCounts* c = Counts();
  ASSERT_NE(nullptr, c);
  // Both refused modes reached registration, and no component stayed alive.
  EXPECT_EQ(2, c->registerComponents);
  EXPECT_EQ(0, c->liveComponents);
  unsetenv("FAKE_VIDEO_MODE");
  IVideoDecompressorInstance* i = Create(2);  // a fresh broker each time: registration succeeds
  ASSERT_NE(nullptr, i);
  Destroy(i);
}

TEST_F(VideoLoading, NullInstanceKeepsTheRaisedUseCount) {
  // Here Create returns null yet the slot stays, its use count raised by each attempt: 1, then 2.
  setenv("FAKE_VIDEO_MODE", "null-instance", 1);
  EXPECT_EQ(nullptr, Create(2));
  ASSERT_NE(nullptr, VideoDecompressorSlot(2));
  EXPECT_EQ(1, VideoDecompressorSlot(2)->mUseCount);
  EXPECT_EQ(nullptr, Create(2));
  EXPECT_EQ(2, VideoDecompressorSlot(2)->mUseCount);
}

TEST_F(VideoLoading, DestroyOfForeignInstancesDoesNothing) {
  IVideoDecompressorInstance* i = Create(2);
  ASSERT_NE(nullptr, i);
  FakeVideoCounts* c = Counts();
  c->codecAnswer = 9;  // an instance that names no codec of the table
  Destroy(i);
  EXPECT_EQ(0, c->destroyDecompressor);
  // A null instance is ignored.
  Destroy(nullptr);
  c->codecAnswer = 4;  // a codec whose slot is empty
  Destroy(i);
  EXPECT_EQ(0, c->destroyDecompressor);
  c->codecAnswer = 2;
  Destroy(i);
  // With codec 2 the destroy reaches the library, and the last use empties the slot.
  EXPECT_EQ(1, c->destroyDecompressor);
  EXPECT_EQ(nullptr, VideoDecompressorSlot(2));
}

TEST_F(VideoLoading, MiniBrokerHoldsOneCreationFunction) {
  PlatformDynamicLibrary_VideoDecompressor lib(2, nullptr);
  IRegistrationBroker* broker = &lib.mBroker.mInterface;
  IGenericComponent* out = reinterpret_cast<IGenericComponent*>(1);
  // Before any registration, creating or releasing answers -3.
  EXPECT_EQ(-3, CFMiniBroker::CreateInstance(broker, 0, 0, &lib.mFramework, &out));
  EXPECT_EQ(-3, CFMiniBroker::ReleaseComponent(broker, 770, 0));
  auto create = [](CFFrameworkObject*, IGenericComponentFunctions** f, IGenericComponent** r) {
    *r = nullptr;
    return *f == nullptr ? 7 : -1;  // the reserved slot arrives null
  };
  // The broker holds one creation function: the first registration of 770 succeeds, a second is
  // refused.
  EXPECT_EQ(0, CFMiniBroker::RegisterComponent(broker, 770, 0, 0, create));
  EXPECT_EQ(-3, CFMiniBroker::RegisterComponent(broker, 770, 0, 0, create));
  // CreateInstance returns whatever the registered function returns; 7 here shows its
  // function-table pointer arrived null.
  EXPECT_EQ(7, CFMiniBroker::CreateInstance(broker, 0, 0, &lib.mFramework, &out));
  // The library's own entry reaches the same registered function.
  EXPECT_EQ(7, lib.CreateComponentInstance(&lib.mFramework, nullptr, &out));
  EXPECT_EQ(0, CFMiniBroker::ReleaseComponent(broker, 770, 0));
  EXPECT_EQ(-3, CFMiniBroker::RegisterComponent(nullptr, 770, 0, 0, create));
  EXPECT_EQ(-3, lib.RegisterComponents(broker));  // no library open
}
