// Kernel tasks: threads with a record each; lock-step with the virtual clock's driver, and a
// cancellation that ends a task only where it sleeps (never while it holds a lock of its own).
// A task waiting on a condition is asleep until the condition is signalled.
#include "Tasks.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

namespace {
enum class Run { kRunning, kAsleep, kWaiting, kEnded };

struct Task {
  tTaskMainFcn main = nullptr;
  void* arg = nullptr;
  pthread_t thread{};
  Run run = Run::kRunning;
  bool cancel = false;
  uint64_t wake = 0;           // virtual microseconds, while asleep on a frozen clock
  const void* cond = nullptr;  // while waiting on a condition
};

struct Table {
  std::mutex lock;
  std::condition_variable changed;
  std::map<tTaskHndl, std::shared_ptr<Task>> tasks;
  tTaskHndl next = 1;
};
Table& Get() {
  static Table* table = new Table;  // lives until exit
  return *table;
}

thread_local Task* tCurrent = nullptr;

// Earliest wake of a sleeping task; now when one runs (the clock waits for it to sleep).
uint64_t NextDue() {
  Table& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  uint64_t next = UINT64_MAX;
  for (auto& e : t.tasks) {
    if (e.second->run == Run::kRunning) return 0;
    if (e.second->run == Run::kAsleep) next = std::min(next, e.second->wake);
  }
  return next;
}

// Wakes the tasks due by now and waits until every task sleeps again or has ended.
void RunDue(uint64_t now) {
  Table& t = Get();
  std::unique_lock<std::mutex> g(t.lock);
  for (auto& e : t.tasks)
    if (e.second->run == Run::kAsleep && e.second->wake <= now) e.second->run = Run::kRunning;
  t.changed.notify_all();
  t.changed.wait(g, [&] {
    for (auto& e : t.tasks)
      if (e.second->run == Run::kRunning) return false;
    return true;
  });
}

void Wake() {
  std::lock_guard<std::mutex> g(Get().lock);
  Get().changed.notify_all();
}

void InstallOnce() {
  static bool installed = [] {
    AddVirtualTimeSource(NextDue, RunDue);
    AddClockListener(Wake);
    return true;
  }();
  (void)installed;
}

// Marks the task ended however it leaves (returning, or ended at a cancelled sleep).
struct EndMark {
  Task* task;
  ~EndMark() {
    std::lock_guard<std::mutex> g(Get().lock);
    task->run = Run::kEnded;
    Get().changed.notify_all();
  }
};

void* TaskMain(void* p) {
  Task* task = static_cast<Task*>(p);
  tCurrent = task;
  EndMark mark{task};
  return task->main(task->arg);
}
}  // namespace

tErrType CreateTask(tTaskHndl& handle, const tTaskProperties& props) {
  if (props.TaskMainFcn == nullptr) return kInvalidParamErr;
  InstallOnce();
  auto task = std::make_shared<Task>();
  task->main = props.TaskMainFcn;
  task->arg = props.pTaskMainArgValues;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The device's sizes are for 32-bit frames: below the floor the host keeps its default
  // stack (64-bit frames and sanitizers need more).
  const unsigned long kHostFloor = 1ul << 20;
  if (props.stackSize > kHostFloor) pthread_attr_setstacksize(&attr, props.stackSize);
  Table& t = Get();
  std::lock_guard<std::mutex> g(t.lock);  // the task's first steps wait for its record
  const int rc = pthread_create(&task->thread, &attr, TaskMain, task.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return kInvalidParamErr;
  handle = t.next++;
  t.tasks[handle] = task;
  return kNoErr;
}

namespace {
std::shared_ptr<Task> Take(tTaskHndl handle) {
  Table& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.tasks.find(handle);
  if (it == t.tasks.end()) return nullptr;
  std::shared_ptr<Task> task = it->second;
  t.tasks.erase(it);
  return task;
}
}  // namespace

namespace {
// The driver joining a task on a frozen clock moves virtual time on to the task's wakes (as
// time passes on the device while it waits) until the task has ended.
void DriveUntilEnded(const std::shared_ptr<Task>& task) {
  Table& t = Get();
  for (;;) {
    uint64_t wake = 0;
    {
      std::unique_lock<std::mutex> g(t.lock);
      t.changed.wait(g, [&] { return task->run != Run::kRunning || !IsClockFrozen(); });
      if (task->run == Run::kEnded || !IsClockFrozen()) return;
      if (task->run == Run::kWaiting) {  // only a signal from elsewhere wakes it
        t.changed.wait(g, [&] { return task->run != Run::kWaiting || !IsClockFrozen(); });
        continue;
      }
      wake = task->wake;
    }
    const uint64_t now = NowUSecs();
    SleepMSecs(wake > now ? static_cast<unsigned long>((wake - now + 999) / 1000) : 0);
  }
}
}  // namespace

tErrType JoinTask(tTaskHndl handle, void*& result) {
  if (IsClockFrozen() && IsDriverThread()) {
    std::shared_ptr<Task> task;
    {
      Table& t = Get();
      std::lock_guard<std::mutex> g(t.lock);
      auto it = t.tasks.find(handle);
      if (it != t.tasks.end()) task = it->second;
    }
    // Still in the table meanwhile, so that its wakes fall due.
    if (task != nullptr && !pthread_equal(task->thread, pthread_self())) DriveUntilEnded(task);
  }
  std::shared_ptr<Task> task = Take(handle);
  if (task == nullptr || pthread_equal(task->thread, pthread_self())) return kInvalidParamErr;
  return pthread_join(task->thread, &result) == 0 ? kNoErr : kInvalidParamErr;
}

tErrType CancelTask(tTaskHndl handle) {
  std::shared_ptr<Task> task;
  {
    Table& t = Get();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.tasks.find(handle);
    if (it == t.tasks.end()) return kInvalidParamErr;
    it->second->cancel = true;
    t.changed.notify_all();
    if (pthread_equal(it->second->thread, pthread_self())) return kNoErr;  // ends at its next sleep
    task = it->second;
    t.tasks.erase(it);
  }
  // Ended at its sleep: whatever it was doing when asked, it finished first.
  return pthread_join(task->thread, nullptr) == 0 ? kNoErr : kInvalidParamErr;
}

bool TaskSleep(unsigned long msecs) {
  Task* task = tCurrent;
  if (task == nullptr) return false;
  Table& t = Get();
  std::unique_lock<std::mutex> g(t.lock);
  if (!task->cancel) {
    if (IsClockFrozen()) {
      task->wake = NowUSecs() + static_cast<uint64_t>(msecs) * 1000u;
      task->run = Run::kAsleep;
      t.changed.notify_all();
      t.changed.wait(g, [&] { return task->cancel || task->run == Run::kRunning || !IsClockFrozen(); });
      task->run = Run::kRunning;
    } else {
      t.changed.wait_for(g, std::chrono::milliseconds(msecs), [&] { return task->cancel; });
    }
  }
  if (task->cancel) {
    g.unlock();
    pthread_exit(nullptr);  // the cancellation point: unwinds the task's frames
  }
  return true;
}

bool BeginCondWait(const void* cond) {
  Task* task = tCurrent;
  if (task == nullptr || !IsClockFrozen()) return false;
  Table& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  task->run = Run::kWaiting;
  task->cond = cond;
  t.changed.notify_all();
  return true;
}

void EndCondWait() {
  Task* task = tCurrent;
  if (task == nullptr) return;
  Table& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  task->run = Run::kRunning;  // already so when signalled; a spurious wake runs too
  task->cond = nullptr;
}

void CondSignalled(const void* cond) {
  Table& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto& e : t.tasks) {
    if (e.second->run == Run::kWaiting && e.second->cond == cond) {
      e.second->run = Run::kRunning;  // the driver waits for it to sleep again
      e.second->cond = nullptr;
      t.changed.notify_all();
      return;
    }
  }
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
