// One thread that runs SDK timer callbacks when their time (real or virtual) has come.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {
namespace Host {

class TimerService {
 public:
  static TimerService& Instance();
  tTimerHndl Create(pfnTimerCallback callback);
  bool Start(tTimerHndl id, uint64_t delayUSecs);
  bool Stop(tTimerHndl id);
  bool Destroy(tTimerHndl id);
  // Timers made so far, and starts accepted so far.
  int Created();
  int Started();
  void ClockChanged();
  // Returns once the thread has looked at the timers since their last change (clock steps
  // included) and run every callback that was due.
  void Settle();
  // Virtual time: the earliest armed deadline, and firing everything due by now.
  uint64_t NextDue();
  void RunDue(uint64_t now);

 private:
  struct Timer {
    pfnTimerCallback callback = nullptr;
    bool armed = false;
    uint64_t due = 0;
  };
  void Run();
  void Changed();  // under mLock
  std::mutex mLock;
  std::condition_variable mWake;
  std::condition_variable mIdle;
  uint64_t mChanges = 0;           // changes of the table or the clock
  uint64_t mHandled = 0;           // the change the thread last looked at, all due callbacks run
  std::condition_variable mFired;  // a callback returned
  bool mFiring = false;
  uint64_t mReleased = 0;  // virtual time: timers fire only up to what the driver released
  std::map<tTimerHndl, Timer> mTimers;
  tTimerHndl mNextId = 1;
  bool mStarted = false;
  int mStarts = 0;
};

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
