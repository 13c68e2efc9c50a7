// Button service stand-in: registration through the event service, stored touch settings,
// and the injection of button and touch events.
#include "Plovix/Tessel/ButtonMPI.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "Plovix/Tessel/Host/BoundedRecord.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {

namespace {
// Each setting is its own atomic, so the getters read without a lock; gSettingsLock guards only
// the rate log below.
std::atomic<unsigned long> gTouchRate{0};
std::atomic<int> gTouchMode{0};
std::atomic<int> gDpad{0};
// gState and gTransition change only through SetButtonState, ResetButtons and the callback
// InjectButton hands to Inject.
std::atomic<unsigned long> gState{0};
std::atomic<unsigned long> gTransition{0};
// What SetTouchRate returns; the rate is stored and logged whatever this value is.
std::atomic<tErrType> gTouchRateResult{kNoErr};
std::mutex gSettingsLock;
// The newest settings: every title entered sets the rate, for hours.
Host::BoundedRecord<unsigned long>& TouchRateLog() {
  static auto* log = new Host::BoundedRecord<unsigned long>(1000);  // lives until exit
  return *log;
}
}  // namespace

CButtonMPI::CButtonMPI() {}
CButtonMPI::~CButtonMPI() {}

tErrType CButtonMPI::RegisterEventListener(const IEventListener* listener) {
  // Each call goes through a fresh CEventMPI temporary, and listeners register at normal priority.
  return CEventMPI().RegisterEventListener(listener, kPriorityNormal);
}
tErrType CButtonMPI::UnregisterEventListener(const IEventListener* listener) {
  return CEventMPI().UnregisterEventListener(listener);
}
tButtonData CButtonMPI::GetButtonState() const { return tButtonData{gState.load(), gTransition.load()}; }
unsigned long CButtonMPI::GetTouchRate() const { return gTouchRate; }
tErrType CButtonMPI::SetTouchRate(unsigned long rate) {
  // The rate is stored and logged before the scripted result is returned: after
  // SetTouchRateResult(e), SetTouchRate(60) returns e, yet TouchRate() reports 60 and the log ends
  // with 60.
  gTouchRate = rate;
  std::lock_guard<std::mutex> g(gSettingsLock);
  TouchRateLog().push_back(rate);
  return gTouchRateResult;
}
tErrType CButtonMPI::SetTouchMode(tTouchMode mode) {
  gTouchMode = mode;
  return kNoErr;
}
tDpadOrientation CButtonMPI::GetDpadOrientation() { return static_cast<tDpadOrientation>(gDpad.load()); }
tErrType CButtonMPI::SetDpadOrientation(tDpadOrientation orientation) {
  gDpad = orientation;
  return kNoErr;
}

namespace Host {
void InjectButton(unsigned long state, unsigned long transition, When when, unsigned long time) {
  // The time comes from the explicit argument, else from a nonzero millisecond target in when,
  // else from the clock: NowUSecs() of 2,500,000 gives 2500.
  if (time == 0 && when.kind == When::kAtMSecs) time = static_cast<unsigned long>(when.value);
  if (time == 0) time = static_cast<unsigned long>(NowUSecs() / 1000u);
  // GetButtonState is not changed by this call itself; only the callback handed to Inject stores
  // the state and transition.
  Inject(CButtonMessage(tButtonData2{state, transition, time}), when, [state, transition] {
    gState = state;
    gTransition = transition;
  });
}
void InjectTouch(unsigned short state, short x, short y, When when) {
  // Touch events take their time from when or from the clock as above, and they leave no stored
  // state behind.
  unsigned long time = when.kind == When::kAtMSecs ? static_cast<unsigned long>(when.value)
                                                   : static_cast<unsigned long>(NowUSecs() / 1000u);
  Inject(CTouchMessage(tTouchData{state, x, y, time}), when);
}
unsigned long TouchRate() { return gTouchRate; }
std::vector<unsigned long> TouchRateSettings() {
  std::lock_guard<std::mutex> g(gSettingsLock);
  return TouchRateLog();
}
void SetTouchRateResult(tErrType result) { gTouchRateResult = result; }
int TouchMode() { return gTouchMode; }
void SetButtonState(unsigned long state) {
  gState = state;
  // The transition is cleared, so GetButtonState reports the state alone, as if no button had
  // changed.
  gTransition = 0;
}
// Restores every setting to its initial value and empties the rate log.
void ResetButtons() {
  gState = 0;
  gTransition = 0;
  gTouchRate = 0;
  gTouchRateResult = kNoErr;
  {
    std::lock_guard<std::mutex> g(gSettingsLock);
    TouchRateLog().clear();
  }
  gTouchMode = 0;
  gDpad = 0;
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
