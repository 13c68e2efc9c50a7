// Player's library stand-in, the plug-ins' side: registrations are kept in plain words (no
// allocation) and fired on request by tests; the plug-in calls these from the player's thread
// and, for orientation, from the SDK event thread.
#include "FlashKobi.h"
#include "FlashKobiControl.h"

#include <mutex>

namespace {
struct Registration {
  void (*callback)(void*) = nullptr;
  void* data = nullptr;
  int count = 0;
};
std::mutex gLock;
Registration gExit;
Registration gResume;
int gOrientation = 0;

void Register(Registration& r, void (*callback)(void*), void* data) {
  std::lock_guard<std::mutex> g(gLock);
  r.callback = callback;
  r.data = data;
  ++r.count;
}

// The callback runs outside the lock: it calls back into the plug-in, which may register.
bool Fire(Registration& r) {
  void (*callback)(void*);
  void* data;
  {
    std::lock_guard<std::mutex> g(gLock);
    callback = r.callback;
    data = r.data;
  }
  if (callback == nullptr) return false;
  callback(data);
  return true;
}
}  // namespace

void FlashKobi::RegisterNotifyOnExit(void (*callback)(void*), void* data) { Register(gExit, callback, data); }
void FlashKobi::RegisterNotifyOnResume(void (*callback)(void*), void* data) { Register(gResume, callback, data); }
void FlashKobi::NotifyOnOrientation() {
  std::lock_guard<std::mutex> g(gLock);
  ++gOrientation;
}

namespace FlashKobiHost {
bool FireExit() { return Fire(gExit); }
bool FireResume() { return Fire(gResume); }
int ExitRegistrations() {
  std::lock_guard<std::mutex> g(gLock);
  return gExit.count;
}
int ResumeRegistrations() {
  std::lock_guard<std::mutex> g(gLock);
  return gResume.count;
}
int OrientationNotifications() {
  std::lock_guard<std::mutex> g(gLock);
  return gOrientation;
}
void ResetNotifications() {
  std::lock_guard<std::mutex> g(gLock);
  gExit = Registration();
  gResume = Registration();
  gOrientation = 0;
}
}  // namespace FlashKobiHost
