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
  gWakes.clear();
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

namespace {
struct Waiter {
  CKernelMPI kernel;
  tMutex lock;
  tCond cond;
  bool go = false;
  std::vector<uint64_t> wakes;  // virtual ms after each sleep
};

// Waits on the condition until told to go, sleeps 500 ms, and ends.
void* WaitThenSleep(void* arg) {
  Waiter* w = static_cast<Waiter*>(arg);
  w->kernel.LockMutex(w->lock);
  while (!w->go) w->kernel.WaitOnCond(w->cond, w->lock);
  w->kernel.UnlockMutex(w->lock);
  w->kernel.TaskSleep(500);
  w->kernel.LockMutex(w->lock);
  w->wakes.push_back(w->kernel.GetElapsedTimeAsMSecs());
  w->kernel.UnlockMutex(w->lock);
  return nullptr;
}
}  // namespace

// A task waiting on a condition holds up no driver sleep; signalled, it runs up to its next
// sleep before the driver goes on, and a driver that joins it moves time on to its wake.
TEST(SdkTasks, ConditionWaitHoldsUpNoOneAndJoinDrivesTheClock) {
  Host::FreezeClock(0);
  Waiter w;
  tMutexAttr attr;
  w.kernel.InitMutexAttributeObject(attr);
  w.kernel.InitMutex(w.lock, attr);
  tCondAttr condAttr;
  w.kernel.InitCondAttr(condAttr);
  w.kernel.InitCond(w.cond, condAttr);
  tTaskProperties props = {};
  props.TaskMainFcn = WaitThenSleep;
  props.pTaskMainArgValues = &w;
  tTaskHndl task = 0;
  ASSERT_EQ(kNoErr, w.kernel.CreateTask(task, props, nullptr));
  w.kernel.TaskSleep(100);  // the waiting task does not stop the clock
  EXPECT_EQ(100u, w.kernel.GetElapsedTimeAsMSecs());
  w.kernel.LockMutex(w.lock);
  w.go = true;
  w.kernel.SignalCond(w.cond);
  w.kernel.UnlockMutex(w.lock);
  w.kernel.TaskSleep(200);  // the task is asleep until 600 by now
  w.kernel.LockMutex(w.lock);
  EXPECT_TRUE(w.wakes.empty());
  w.kernel.UnlockMutex(w.lock);
  void* result = nullptr;
  EXPECT_EQ(kNoErr, w.kernel.JoinTask(task, result));
  EXPECT_EQ(std::vector<uint64_t>{600}, w.wakes);
  EXPECT_EQ(600u, w.kernel.GetElapsedTimeAsMSecs());
  w.kernel.DestroyCond(w.cond);
  w.kernel.DeInitMutex(w.lock);
  Host::UnfreezeClock();
}
