// View-frame service stand-in: every call is recorded for tests; nothing is drawn.
#include <mutex>

#include "GameViewFrameIOControl.h"

namespace {
// One lock guards both the call log and the live count, so recording, construction, destruction
// and the three readers never interleave.
std::mutex gLock;
std::vector<std::string> gCalls;
// Raised by each constructor and lowered by each destructor; zero means every service object is
// gone.
int gLive = 0;

void Record(const std::string& line) {
  std::lock_guard<std::mutex> g(gLock);
  gCalls.push_back(line);
}
}  // namespace

CGameViewFrameIO::CGameViewFrameIO() {
  std::lock_guard<std::mutex> g(gLock);
  ++gLive;
}
CGameViewFrameIO::~CGameViewFrameIO() {
  std::lock_guard<std::mutex> g(gLock);
  --gLive;
}

void CGameViewFrameIO::ChangeViewFrame(Glib::ustring frame, Glib::ustring layout) {
  Record("ChangeViewFrame(" + frame.raw() + "," + layout.raw() + ")");
}
void CGameViewFrameIO::ShowVirtualButton(Glib::ustring name, unsigned char show) {
  // std::to_string prints the unsigned char as a number, so show 1 is recorded as "1".
  Record("ShowVirtualButton(" + name.raw() + "," + std::to_string(show) + ")");
}
void CGameViewFrameIO::BlinkVirtualButton(Glib::ustring name, unsigned char blink, unsigned long count) {
  Record("BlinkVirtualButton(" + name.raw() + "," + std::to_string(blink) + "," + std::to_string(count) + ")");
}

namespace ViewFrameHost {
std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> g(gLock);
  // Returns a copy taken under the lock, so later recorded calls don't change the caller's vector.
  return gCalls;
}
void ClearCalls() {
  std::lock_guard<std::mutex> g(gLock);
  gCalls.clear();
}
int LiveObjects() {
  std::lock_guard<std::mutex> g(gLock);
  return gLive;
}
}  // namespace ViewFrameHost
