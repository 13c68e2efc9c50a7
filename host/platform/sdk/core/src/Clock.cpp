// The SDK clock: monotonic real time, or a frozen virtual clock that a driver thread advances,
// firing what falls due on the way.
#include <time.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

namespace {
std::atomic<bool> gFrozen{false};
std::atomic<uint64_t> gVirtualUSecs{0};
std::mutex gChangeLock;            // guards changes and the driver id; reads of the clock take no lock
std::condition_variable gChanged;  // waiters off the driver thread
std::thread::id gDriver;
int gSleepers = 0;              // threads off the driver waiting for virtual time (under gChangeLock)
std::recursive_mutex gRunLock;  // one advance at a time
thread_local bool tSelfClocked = false;

struct Source {
  NextDueFn nextDue;
  RunDueFn runDue;
};

std::mutex gListenerLock;
std::vector<ClockListener>& Listeners() {
  static auto* listeners = new std::vector<ClockListener>;  // lives until exit
  return *listeners;
}
std::vector<Source>& Sources() {
  static auto* sources = new std::vector<Source>;
  return *sources;
}
std::vector<TurnListener>& TurnListeners() {
  static auto* listeners = new std::vector<TurnListener>;
  return *listeners;
}

uint64_t RealUSecs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void ClockChanged() {
  std::vector<ClockListener> listeners;
  {
    std::lock_guard<std::mutex> g(gListenerLock);
    listeners = Listeners();
  }
  for (ClockListener listener : listeners) listener();
  std::lock_guard<std::mutex> g(gChangeLock);
  gChanged.notify_all();
}

// Moves the frozen clock forward to usecs (never back).
void SetVirtual(uint64_t usecs) {
  {
    std::lock_guard<std::mutex> g(gChangeLock);
    if (!gFrozen) {
      gVirtualUSecs = RealUSecs();
      gFrozen = true;
    }
    if (usecs > gVirtualUSecs) gVirtualUSecs = usecs;
  }
  ClockChanged();
}

uint64_t EarliestDue() {
  std::vector<Source> sources;
  {
    std::lock_guard<std::mutex> g(gListenerLock);
    sources = Sources();
  }
  uint64_t next = UINT64_MAX;
  for (const Source& s : sources) next = std::min(next, s.nextDue());
  return next;
}

void RunDue(uint64_t now) {
  std::vector<Source> sources;
  {
    std::lock_guard<std::mutex> g(gListenerLock);
    sources = Sources();
  }
  for (const Source& s : sources) s.runDue(now);
}

// Advances virtual time to target, stopping at every due time on the way to fire its work.
void RunUntil(uint64_t target) {
  std::lock_guard<std::recursive_mutex> run(gRunLock);
  for (;;) {
    uint64_t now = gVirtualUSecs;
    uint64_t next = EarliestDue();
    if (next > target) break;
    next = std::max(next, now);
    SetVirtual(next);
    RunDue(next);
  }
  SetVirtual(target);
}
}  // namespace

void AddClockListener(ClockListener listener) {
  std::lock_guard<std::mutex> g(gListenerLock);
  Listeners().push_back(listener);
}

void AddVirtualTimeSource(NextDueFn nextDue, RunDueFn runDue) {
  std::lock_guard<std::mutex> g(gListenerLock);
  Sources().push_back(Source{nextDue, runDue});
}

void AddTurnListener(TurnListener listener) {
  std::lock_guard<std::mutex> g(gListenerLock);
  TurnListeners().push_back(listener);
}

void NotifyTurn(int turn) {
  std::vector<TurnListener> listeners;
  {
    std::lock_guard<std::mutex> g(gListenerLock);
    listeners = TurnListeners();
  }
  for (TurnListener listener : listeners) listener(turn);
}

bool IsDriverThread() {
  std::lock_guard<std::mutex> g(gChangeLock);
  return gDriver == std::this_thread::get_id();
}

void SetDriverThread() {
  std::lock_guard<std::mutex> g(gChangeLock);
  gDriver = std::this_thread::get_id();
}

bool IsClockFrozen() { return gFrozen; }

void MarkSelfClockedThread() { tSelfClocked = true; }

uint64_t NowUSecs() { return gFrozen ? gVirtualUSecs.load() : RealUSecs(); }

void SleepMSecs(unsigned long msecs) {
  const uint64_t usecs = static_cast<uint64_t>(msecs) * 1000u;
  if (!gFrozen) {
    std::this_thread::sleep_for(std::chrono::microseconds(usecs));
    return;
  }
  if (IsDriverThread()) {
    RunUntil(gVirtualUSecs + usecs);
    return;
  }
  if (tSelfClocked) {
    // The event thread holds up every delivery while it sleeps, and the driver may be waiting
    // for it: its sleep moves the clock itself; what falls due meanwhile fires at the
    // driver's next step, after this delivery, as it would on the device.
    {
      std::lock_guard<std::mutex> g(gChangeLock);
      gVirtualUSecs += usecs;
    }
    ClockChanged();
    return;
  }
  // Off the driver: wait for virtual time to pass the deadline (or for the clock to thaw).
  std::unique_lock<std::mutex> g(gChangeLock);
  const uint64_t deadline = gVirtualUSecs + usecs;
  ++gSleepers;
  gChanged.wait(g, [&] { return !gFrozen || gVirtualUSecs >= deadline; });
  --gSleepers;
}

int VirtualSleepers() {
  std::lock_guard<std::mutex> g(gChangeLock);
  return gSleepers;
}

void FreezeClock(uint64_t usecs) {
  {
    std::lock_guard<std::mutex> g(gChangeLock);
    gVirtualUSecs = usecs;
    gFrozen = true;
    gDriver = std::this_thread::get_id();
  }
  ClockChanged();
}

void AdvanceClock(uint64_t usecs) {
  if (!gFrozen) SetVirtual(0);  // freezes at the current real time
  RunUntil(gVirtualUSecs + usecs);
}

void UnfreezeClock() {
  {
    std::lock_guard<std::mutex> g(gChangeLock);
    gFrozen = false;
  }
  ClockChanged();
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
