// Kernel tasks of the SDK stand-in: lock-step with the virtual clock's driver, and a
// cancellation that ends a task only at its sleep and returns once it has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/KernelMPI.h"

using namespace Plovix::Tessel;

namespace {
std::mutex gLock;
std::vector<uint64_t> gWakes;  // virtual ms of each turn
std::atomic<bool> gInTurn{false};

// Sleeps 100 ms, then a turn that sleeps nowhere.
void* Ticker(void*) {
  CKernelMPI kernel;
  for (;;) {
    kernel.TaskSleep(100);
    gInTurn = true;
    {
      std::lock_guard<std::mutex> g(gLock);
      gWakes.push_back(kernel.GetElapsedTimeAsMSecs());
    }
    gInTurn = false;
  }
  return nullptr;
}

tTaskProperties Props() {
  tTaskProperties props = {};
  props.stackSize = 16384;  // the device's size: the host keeps its own
  props.TaskMainFcn = Ticker;
  return props;
}
}  // namespace

TEST(SdkTasks, LockStepTurnsAtEachDeadlineAndCancelEndsAtTheSleep) {
  Host::FreezeClock(0);
  CKernelMPI kernel;
  tTaskHndl task = 0;
  ASSERT_EQ(kNoErr, kernel.CreateTask(task, Props(), nullptr));
  kernel.TaskSleep(350);  // the driver returns only after the turns due on the way
  {
    std::lock_guard<std::mutex> g(gLock);
    EXPECT_EQ((std::vector<uint64_t>{100, 200, 300}), gWakes);
  }
  EXPECT_EQ(kNoErr, kernel.CancelTask(task));
  EXPECT_FALSE(gInTurn);
  kernel.TaskSleep(500);  // ended: no more turns
  {
    std::lock_guard<std::mutex> g(gLock);
    EXPECT_EQ(3u, gWakes.size());
  }
  EXPECT_NE(kNoErr, kernel.CancelTask(task));
  void* result = nullptr;
  EXPECT_NE(kNoErr, kernel.JoinTask(task, result));
  Host::UnfreezeClock();
}

TEST(SdkTasks, CancelWakesATaskSleepingInRealTime) {
  CKernelMPI kernel;
  tTaskHndl task = 0;
  ASSERT_EQ(kNoErr, kernel.CreateTask(task, Props(), nullptr));
  EXPECT_EQ(kNoErr, kernel.CancelTask(task));  // returns once the task has ended
  tTaskProperties none = {};
  EXPECT_NE(kNoErr, kernel.CreateTask(task, none, nullptr));
}
