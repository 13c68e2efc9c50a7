// The request lock the main loop and the event thread share, and the test for a request.
#include "AppManager.h"
#include "AppRequestLock.h"

using namespace Plovix::Tessel;

std::recursive_mutex& AppRequestLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

bool CAppManager::TransitionRequested() {
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  return mNextTransition != kNone;
}
