// The OS layer under threads: semaphore pacing of the word FIFO, the worker thread, and
// reference counts shared between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <tg4/Memory.h>
#include <tg4/OsLayer.h>
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;

TEST(OsLayerThreads, FifoBlocksTheFifthPushUntilAPop) {
  EGL::ThreadFIFO fifo(4);
  for (uint32_t i = 1; i <= 4; ++i) fifo.Push(i);
  auto fifth = std::async(std::launch::async, [&] { fifo.Push(5); });
  EXPECT_EQ(std::future_status::timeout, fifth.wait_for(50ms));
  EXPECT_EQ(1u, fifo.Pop());
  EXPECT_EQ(std::future_status::ready, fifth.wait_for(pxtest::kHangCap));
  for (uint32_t i = 2; i <= 5; ++i) EXPECT_EQ(i, fifo.Pop());
}

TEST(OsLayerThreads, FifoCarriesWordsInOrderAcrossThreadsAndWaitsForEmpty) {
  EGL::ThreadFIFO fifo(3);
  std::atomic<uint32_t> sum{0};
  std::thread consumer([&] {
    for (uint32_t i = 0; i < 1000; ++i) {
      uint32_t word = fifo.Pop();
      EXPECT_EQ(i, word);
      sum += word;
    }
  });
  for (uint32_t i = 0; i < 1000; ++i) fifo.Push(i);
  fifo.WaitForEmpty();
  consumer.join();
  EXPECT_EQ(999u * 1000 / 2, sum.load());
}

std::atomic<int> g_runs{0};

// As every owner must, the derived class lets its body finish before it goes.
class Counter : public EGL::ThreadManager {
 public:
  ~Counter() override {
    while (!done) std::this_thread::yield();
  }
  void MonitorThread() override {
    std::this_thread::sleep_for(20ms);
    ++g_runs;
    done = true;
  }
  std::atomic<bool> done{false};
};

TEST(OsLayerThreads, ThreadManagerRunsTheBodyOnceAndJoinsOnDestruction) {
  g_runs = 0;
  {
    Counter c;
    EXPECT_EQ(0, c.RunThread());
    EXPECT_NE(0, c.RunThread());  // one thread per owner
  }
  EXPECT_EQ(1, g_runs.load());  // joined: the body has finished
}

// Unlinked device memory is shared by the API thread and the monitor thread through its
// count alone: the count must not lose updates.
TEST(OsLayerThreads, UnlinkedCountsSurviveConcurrentOwners) {
  EGL::Memory* memory = __drv_memory_alloc(64, 4);
  ASSERT_NE(nullptr, memory);
  auto churn = [memory] {
    for (int i = 0; i < 20000; ++i) {
      memory->AddRef();
      memory->Release();
    }
  };
  std::thread a(churn), b(churn);
  a.join();
  b.join();
  EXPECT_EQ(0, memory->GetRefCount());
  EXPECT_EQ(0, memory->Release());
}

}  // namespace
