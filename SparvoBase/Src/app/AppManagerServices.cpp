// The request lock the main loop and the event thread share, and the one owner of the next
// transition.
#include <SparvoBase/AppManager.h>
#include "internal/AppRequestLock.h"

using namespace Plovix::Tessel;

std::recursive_mutex& AppRequestLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

bool CAppManager::TransitionRequested() {
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  return mNextTransition != kNone;
}

void CAppManager::RequestTransition(int32_t kind) {
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  mNextTransition = kind;
}

int32_t CAppManager::TakeNextTransition() {
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  const int32_t next = mNextTransition;
  mNextTransition = kNone;
  return next;
}
