// The system services of an update turn. Until the events, timers and bars land, they keep
// only the floor of 10 ms per update turn; the rest do nothing.
#include "AppManager.h"
#include "AppRequestLock.h"

using namespace Plovix::Tessel;

std::recursive_mutex& AppRequestLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

tEventStatus CAppManager::Notify(const IEventMessage&) { return kEventStatusOK; }

void CAppManager::UpdateSynchronizedEvents() {}
void CAppManager::UpdateLowBatteryRepeatTimer() {}
void CAppManager::UpdateVolumeBars() {}
void CAppManager::EnableInactivity(bool) {}
void CAppManager::ClearVolumeBars() {}
void CAppManager::ClearBrightnessBars() {}

// Every update turn lasts at least 10 ms since the previous one.
void CAppManager::UpdateInactivity() {
  const uint32_t now = mKernelMPI.GetElapsedTimeAsMSecs();
  const uint32_t spent = now - mLastUpdateMs;
  if (spent < 10) mKernelMPI.TaskSleep(10 - spent);
  mLastUpdateMs = mKernelMPI.GetElapsedTimeAsMSecs();
}

bool CAppManager::TransitionRequested() {
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  return mNextTransition != kNone;
}
