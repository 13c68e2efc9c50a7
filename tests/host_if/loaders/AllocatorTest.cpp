// The exported allocator, and a decoder library that cannot be opened.
#include <gtest/gtest.h>

#include <cstring>

#include <hostif/HostIfExports.h>
#include <velvik/VideoCodec.h>
#include "TestPlayer.h"

TEST(CFAllocator, SingletonTableAndPrimitives) {
  // Preset to a non-null value so the test can see the call overwrite it.
  IAllocator* a = reinterpret_cast<IAllocator*>(1);
  // 0 means success; a null out-parameter gives -3, as the end of the test checks.
  ASSERT_EQ(0, CFAllocator_CreateComponentSingleton(&a));
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(CFAllocator_New, a->mpFunctions->New);
  EXPECT_EQ(CFAllocator_ZeroNew, a->mpFunctions->ZeroNew);
  EXPECT_EQ(CFAllocator_Delete, a->mpFunctions->Delete);
  // ZeroNew must clear the whole block; all 64 bytes are checked.
  unsigned char* z = static_cast<unsigned char*>(a->mpFunctions->ZeroNew(a, 64));
  ASSERT_NE(nullptr, z);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(0, z[i]);
  MemSet(z, 0xAB, 64);
  EXPECT_EQ(0xAB, z[63]);
  a->mpFunctions->Delete(a, z);
  void* n = a->mpFunctions->New(a, 16);
  ASSERT_NE(nullptr, n);
  // Memory is freed across the two pairs, New with FreeSysMem and AllocateSysMem with
  // CFAllocator_Delete, so both pairs must accept each other's blocks.
  FreeSysMem(n, nullptr);
  void* s = AllocateSysMem(8, reinterpret_cast<void*>(5));
  ASSERT_NE(nullptr, s);
  CFAllocator_Delete(nullptr, s);
  EXPECT_EQ(0, CFAllocator_FreeComponentSingleton(a));
  EXPECT_EQ(-3, CFAllocator_FreeComponentSingleton(nullptr));
  EXPECT_EQ(-3, CFAllocator_CreateComponentSingleton(nullptr));
}

// The decoder library is absent, so each CreateDecompressor tries to open it again, prints the
// loader's error and returns null.
TEST(VideoLoadingWithoutLibrary, EachAttemptPrintsTheLoaderErrorAndYieldsNull) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  IAllocator* a = nullptr;
  ASSERT_EQ(0, CFAllocator_CreateComponentSingleton(&a));
  testing::internal::CaptureStdout();
  EXPECT_EQ(nullptr, player.mTables.video.CreateDecompressor(&player.mMovie, a, 2));
  EXPECT_EQ(nullptr, player.mTables.video.CreateDecompressor(&player.mMovie, a, 2));
  std::string out = testing::internal::GetCapturedStdout();
  // The output begins with the loader's message for the missing library.
  EXPECT_EQ(0u, out.find("error :libvelvik.so: cannot open shared object file"));
  size_t lines = 0;
  // Counts each occurrence of the marker: one line per attempt, so two in all, which shows a
  // failed open is not remembered.
  for (size_t p = out.find("error :"); p != std::string::npos; p = out.find("error :", p + 1)) ++lines;
  EXPECT_EQ(2u, lines);
  // FLVStatus must return without effect when no decoder library is loaded.
  player.mTables.flv.FLVStatus(&player.mMovie, "anything");  // does nothing
  CFAllocator_FreeComponentSingleton(a);
}
