// Player's library stand-in: the frame buffer a test hands it; registrations kept in plain
// words (no allocation) and fired on request by tests. The plug-in calls these from the
// player's thread and, for orientation, from the SDK event thread.
#include "FlashKobi/Host/FlashKobiControl.h"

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
unsigned char* gCurrentBuffer = nullptr;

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

namespace FlashKobi {

unsigned char* GetCurrentBuffer() {
  std::lock_guard<std::mutex> g(gLock);
  return gCurrentBuffer;
}
void RegisterNotifyOnExit(void (*callback)(void*), void* data) { Register(gExit, callback, data); }
void RegisterNotifyOnResume(void (*callback)(void*), void* data) { Register(gResume, callback, data); }
void NotifyOnOrientation() {
  std::lock_guard<std::mutex> g(gLock);
  ++gOrientation;
}

namespace Host {
void SetCurrentBuffer(unsigned char* buffer) {
  std::lock_guard<std::mutex> g(gLock);
  gCurrentBuffer = buffer;
}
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
void Reset() {
  std::lock_guard<std::mutex> g(gLock);
  gExit = Registration();
  gResume = Registration();
  gOrientation = 0;
}
}  // namespace Host

}  // namespace FlashKobi
