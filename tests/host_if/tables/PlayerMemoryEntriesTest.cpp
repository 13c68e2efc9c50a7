// Player memory in 32 KiB units against the client's limit; the exhaustion reported once.
#include <gtest/gtest.h>

#include <cstring>

#include "AloneInProcess.h"
#include "TestPlayer.h"

TEST(PlayerMemoryEntries, LimitHighWaterAndExhaustion) {
  PX_TEST_ALONE_IN_PROCESS();  // running out of memory is reported once a process
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_FlashPlayerControlFncs& t = player.mTables.playerControl;
  MM_Object* m = &player.mMovie;
  TestClient& c = player.mClient;
  c.mMemoryLimit = 3 * 32768;
  void* a = t.Malloc(m, 2);
  ASSERT_NE(nullptr, a);
  std::memset(a, 1, 2 * 32768);  // the whole block is usable (ASan)
  EXPECT_EQ(std::vector<unsigned long>{65536}, c.mHighWaterCalls);
  EXPECT_EQ(nullptr, t.Malloc(m, 2));  // one unit past the limit
  EXPECT_EQ(1, c.mOutOfMemoryCount);
  void* b = t.Malloc(m, 1);  // exactly at the limit: accepted
  ASSERT_NE(nullptr, b);
  EXPECT_EQ((std::vector<unsigned long>{65536, 98304}), c.mHighWaterCalls);
  EXPECT_EQ(nullptr, t.Malloc(m, 1));
  EXPECT_EQ(1, c.mOutOfMemoryCount);  // once per process
  int local = 0;
  t.Free(m, &local);  // not ours: ignored
  t.Free(m, a);
  void* d = t.Malloc(m, 2);  // the freed units count again
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(2u, c.mHighWaterCalls.size());  // high-water not passed
  t.Free(m, b);
  t.Free(m, d);
  EXPECT_GT(t.GetMaxAvailablePlayerMemory(m), 0ul);
  c.mFrameIntervalAnswer = 9;
  EXPECT_EQ(9, t.UpdateFrameInterval(m, 40));
  EXPECT_EQ(std::vector<unsigned long>{40}, c.mFrameIntervals);
  EXPECT_EQ(0, t.UpdateBackgroundRegion(m, nullptr, 1));
  EXPECT_TRUE(c.mTraces.empty());
}
