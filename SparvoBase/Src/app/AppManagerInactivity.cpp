// Inactivity and power timers: the screen dims after a while without user activity and the
// device powers off after a longer while (both longer while paused); a 12-second timer then
// makes sure the process ends. Every update turn is held to at least 10 ms here.
#include <unistd.h>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include "internal/AppScreens.h"
#include "internal/FileMarkers.h"
#include "internal/InactivityState.h"

using namespace Plovix::Tessel;

namespace inactivity {
int32_t gState = kStart;
uint32_t gLastStamp = 0;
uint32_t gIdleTotal = 0;
}  // namespace inactivity

namespace {
const uint32_t kLongestStepMs = 120000;  // a longer step (a blocked loop) is not idle time
const uint32_t kDimMs = 120000;
const uint32_t kDimPausedMs = 60000;
const uint32_t kPowerOffMs = 240000;
const uint32_t kPowerOffPausedMs = 600000;
const uint32_t kMinimumStepMs = 10;
const unsigned long kPowerOffTimerSeconds = 12;

// One power-off timer per process: once it runs, the process ends within 12 seconds anyway.
bool gPowerOffTimerStarted = false;
}  // namespace

void TimerCallback(unsigned long) {
  CDebugMPI(11).DebugOut(kDbgLvlCritical, "%s: timeout!\n", "TimerCallback");
  RequestVideo(true);
  _exit(0);
}

void CAppManager::UpdateInactivity() {
  using namespace inactivity;
  const uint32_t now = mKernelMPI.GetElapsedTimeAsMSecs();
  uint32_t step = now - gLastStamp;
  if (step > kLongestStepMs) step = 0;
  gLastStamp = now;

  if (gState == kDisabled) {
    mUserActivity = false;
  } else {
    const bool activity = mUserActivity.exchange(false);
    gIdleTotal += step;
    switch (gState) {
      case kStart:
        gIdleTotal = 0;
        gLastStamp = mKernelMPI.GetElapsedTimeAsMSecs();
        gState = kActive;
        break;
      case kActive:
        if (activity) gIdleTotal = 0;
        if (gIdleTotal >= (mPaused ? kDimPausedMs : kDimMs)) {
          mDebugMPI.DebugOut(kDbgLvlNoteable, mPaused ? "Screen brightness set for low power in paused state! \n"
                                                      : "Screen brightness set for low power ! \n");
          mSavedBrightness = static_cast<int8_t>(BaseUtils::Instance()->GetSystemBrightness());
          BaseUtils::Instance()->SetSystemBrightness(0);
          gState = kDimmed;
        }
        break;
      case kDimmed:
        if (activity) {
          gIdleTotal = 0;
          mDebugMPI.DebugOut(kDbgLvlNoteable, "Screen brightness set to normal ! \n");
          BaseUtils::Instance()->SetSystemBrightness(mSavedBrightness);
          gState = kActive;
          break;
        }
        if (markers::Exists("/flags/poweron")) break;
        if (gIdleTotal >= (mPaused ? kPowerOffPausedMs : kPowerOffMs)) {
          if (mPaused) {
            mDebugMPI.DebugOut(kDbgLvlCritical,
                               "System shutting down due to inactivity after %d [ms] in paused state ! \n",
                               static_cast<int>(kPowerOffPausedMs));
          } else {
            mDebugMPI.DebugOut(kDbgLvlCritical, "System shutting down due to inactivity after %d [ms] ! \n",
                               static_cast<int>(kPowerOffMs));
          }
          gState = kShuttingDown;
          mLogOutCause = 3;
          mShuttingDown = true;
          mRestart = false;
          markers::Touch("/tmp/shutdown");
          ReplaceAllWithApp(boost::static_pointer_cast<CAppInterface>(mPowerDownState));
        }
        if (mShuttingDown && !gPowerOffTimerStarted) {
          gPowerOffTimerStarted = true;
          tTimerProperties none = {0, 0, 0, 0, 0};
          const tTimerHndl timer = mKernelMPI.CreateTimer(TimerCallback, none, nullptr);
          tTimerProperties once = {0, 0, 0, kPowerOffTimerSeconds, 0};
          mKernelMPI.StartTimer(timer, once);
        }
        break;
      case kShuttingDown: break;
      default:
        BaseUtils::Instance()->Assert(false, "SparvoBase/Src/AppManager", 2993, "Invalid tInactivityState");
        break;
    }
  }
  // The floor counts from the end of the previous turn's wait, not from the stamp above (taken
  // before that wait), so that update turns stay at 100 per second at most.
  const uint32_t spent = mKernelMPI.GetElapsedTimeAsMSecs() - mLastUpdateMs;
  if (spent < kMinimumStepMs) mKernelMPI.TaskSleep(kMinimumStepMs - spent);
  mLastUpdateMs = mKernelMPI.GetElapsedTimeAsMSecs();
}

void CAppManager::EnableInactivity(bool enable) {
  using namespace inactivity;
  if (enable) {
    gState = kStart;
    return;
  }
  if (gState == kDimmed) BaseUtils::Instance()->SetSystemBrightness(mSavedBrightness);
  gState = kDisabled;
}

void CAppManager::UpdateLowBatteryRepeatTimer() {
  if (!mLowBatteryReminderActive || mLowBatteryReminderCount > 1) return;
  if (mKernelMPI.GetElapsedTimeAsMSecs() - mLowBatteryReminderStartMs > 1000) mLowBatteryReminderActive = false;
}
