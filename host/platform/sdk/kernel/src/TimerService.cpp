// The timer thread of the kernel service.
#include "TimerService.h"

#include <algorithm>
#include <chrono>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

TimerService& TimerService::Instance() {
  static TimerService* service = [] {
    AddClockListener([] { Instance().ClockChanged(); });  // a virtual clock's step wakes the thread
    AddVirtualTimeSource([] { return Instance().NextDue(); }, [](uint64_t now) { Instance().RunDue(now); });
    return new TimerService;  // its thread runs until exit
  }();
  return *service;
}

tTimerHndl TimerService::Create(pfnTimerCallback callback) {
  std::lock_guard<std::mutex> g(mLock);
  tTimerHndl id = mNextId++;
  mTimers[id].callback = callback;
  Changed();
  if (!mStarted) {
    mStarted = true;
    std::thread(&TimerService::Run, this).detach();
  }
  return id;
}

bool TimerService::Start(tTimerHndl id, uint64_t delayUSecs) {
  std::lock_guard<std::mutex> g(mLock);
  auto it = mTimers.find(id);
  if (it == mTimers.end()) return false;
  it->second.armed = true;
  it->second.due = NowUSecs() + delayUSecs;
  ++mStarts;
  Changed();
  return true;
}

int TimerService::Created() {
  std::lock_guard<std::mutex> g(mLock);
  return static_cast<int>(mNextId - 1);
}

int TimerService::Started() {
  std::lock_guard<std::mutex> g(mLock);
  return mStarts;
}

bool TimerService::Stop(tTimerHndl id) {
  std::lock_guard<std::mutex> g(mLock);
  auto it = mTimers.find(id);
  if (it == mTimers.end()) return false;
  it->second.armed = false;
  Changed();
  mFired.notify_all();
  return true;
}

bool TimerService::Destroy(tTimerHndl id) {
  std::lock_guard<std::mutex> g(mLock);
  bool erased = mTimers.erase(id) == 1;
  Changed();
  mFired.notify_all();
  return erased;
}

void TimerService::ClockChanged() {
  std::lock_guard<std::mutex> g(mLock);
  Changed();
}

void TimerService::Changed() {
  ++mChanges;
  mWake.notify_all();
}

void TimerService::Settle() {
  std::unique_lock<std::mutex> g(mLock);
  if (!mStarted) return;
  mIdle.wait(g, [this] { return mHandled == mChanges; });
}

uint64_t TimerService::NextDue() {
  std::lock_guard<std::mutex> g(mLock);
  uint64_t next = UINT64_MAX;
  for (auto& entry : mTimers) {
    if (entry.second.armed && entry.second.due < next) next = entry.second.due;
  }
  return next;
}

void TimerService::RunDue(uint64_t now) {
  std::unique_lock<std::mutex> g(mLock);
  mReleased = now;
  mWake.notify_all();
  // Callbacks run on the timer thread; the driver goes on once they have all returned.
  mFired.wait(g, [&] {
    if (mFiring) return false;
    for (auto& entry : mTimers) {
      if (entry.second.armed && entry.second.due <= now) return false;
    }
    return true;
  });
}

void TimerService::Run() {
  std::unique_lock<std::mutex> g(mLock);
  for (;;) {
    const uint64_t seen = mChanges;
    // On the virtual clock a timer waits for the driver, which keeps every source in time order.
    const uint64_t now = IsClockFrozen() ? std::min(NowUSecs(), mReleased) : NowUSecs();
    uint64_t next = UINT64_MAX;
    for (auto& entry : mTimers) {
      Timer& t = entry.second;
      if (!t.armed) continue;
      if (t.due <= now) {
        t.armed = false;  // one-shot
        pfnTimerCallback cb = t.callback;
        tTimerHndl id = entry.first;
        mFiring = true;
        g.unlock();
        if (cb != nullptr) cb(id);
        g.lock();
        mFiring = false;
        mFired.notify_all();
        next = 0;  // the table may have changed: look again
        break;
      }
      if (t.due < next) next = t.due;
    }
    if (next == 0) continue;
    mHandled = seen;
    mIdle.notify_all();
    mFired.notify_all();  // nothing due: a waiting driver may go on
    // Real time: sleep until the next deadline; virtual time: also wakes on ClockChanged.
    if (next == UINT64_MAX) {
      mWake.wait(g);
    } else {
      mWake.wait_for(g, std::chrono::microseconds(next - now));
    }
  }
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
