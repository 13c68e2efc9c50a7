// One thread that runs SDK timer callbacks when their time (real or virtual) has come.
#pragma once
#include <condition_variable>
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
  void ClockChanged();
  // Returns once the thread has looked at the timers since their last change (clock steps
  // included) and run every callback that was due.
  void Settle();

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
  uint64_t mChanges = 0;  // changes of the table or the clock
  uint64_t mHandled = 0;  // the change the thread last looked at, all due callbacks run
  std::map<tTimerHndl, Timer> mTimers;
  tTimerHndl mNextId = 1;
  bool mStarted = false;
};

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
