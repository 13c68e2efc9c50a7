// The SDK clock: monotonic real time, or a frozen virtual clock that tests advance.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <time.h>
#include <vector>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

namespace {
std::atomic<bool> gFrozen{false};
std::atomic<uint64_t> gVirtualUSecs{0};
std::mutex gChangeLock;  // one freeze, advance or unfreeze at a time; reads take no lock

std::mutex gListenerLock;
std::vector<ClockListener>& Listeners() {
  static auto* listeners = new std::vector<ClockListener>;  // lives until exit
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
}
}  // namespace

void AddClockListener(ClockListener listener) {
  std::lock_guard<std::mutex> g(gListenerLock);
  Listeners().push_back(listener);
}

uint64_t NowUSecs() { return gFrozen ? gVirtualUSecs.load() : RealUSecs(); }

void SleepMSecs(unsigned long msecs) {
  if (gFrozen) {
    AdvanceClock(static_cast<uint64_t>(msecs) * 1000u);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
}

void FreezeClock(uint64_t usecs) {
  {
    std::lock_guard<std::mutex> g(gChangeLock);
    gVirtualUSecs = usecs;
    gFrozen = true;
  }
  ClockChanged();
}

void AdvanceClock(uint64_t usecs) {
  {
    std::lock_guard<std::mutex> g(gChangeLock);
    if (!gFrozen) {
      gVirtualUSecs = RealUSecs();
      gFrozen = true;
    }
    gVirtualUSecs += usecs;
  }
  ClockChanged();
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
