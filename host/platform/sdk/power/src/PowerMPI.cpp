// Power service stand-in: a settable state and recorded shutdown delays.
#include "Plovix/Tessel/PowerMPI.h"

#include <atomic>
#include <mutex>

#include "Plovix/Tessel/Host/PowerControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// Atomic and outside gLock, so GetPowerState, SetPowerState and the InjectPower callback read and
// write it without the mutex; it starts and resets at kPowerBattery.
std::atomic<int> gState{kPowerBattery};
std::mutex gLock;
int gFailRegistrations = 0;  // guarded by gLock
// A set, so registering the same listener twice counts once in PowerListeners; it is never freed.
std::set<const IEventListener*>& Listeners() {
  static auto* listeners = new std::set<const IEventListener*>;
  return *listeners;
}
std::vector<int>& ShutdownCalls() {
  static auto* calls = new std::vector<int>;
  return *calls;
}
}  // namespace

CPowerMessage::CPowerMessage(tPowerState state) : IEventMessage(kPowerStateChanged), mState(state) {}
tPowerState CPowerMessage::GetPowerState() const { return mState; }
IEventMessage* CPowerMessage::Clone() const { return new CPowerMessage(*this); }

CPowerMPI::CPowerMPI() {}
CPowerMPI::~CPowerMPI() {}
tErrType CPowerMPI::RegisterEventListener(const IEventListener* listener) {
  {
    std::lock_guard<std::mutex> g(gLock);
    // Null is rejected before the failure counter is checked, so it does not use up a scripted
    // failure.
    if (listener == nullptr) return kInvalidParamErr;
    if (gFailRegistrations > 0) {
      --gFailRegistrations;
      return kInvalidParamErr;
    }
    // The lock is released before the event service is called; the listener stays in the set even
    // when that registration fails.
    Listeners().insert(listener);
  }
  return CEventMPI().RegisterEventListener(listener, kPriorityNormal);
}
tErrType CPowerMPI::UnregisterEventListener(const IEventListener* listener) {
  {
    std::lock_guard<std::mutex> g(gLock);
    // A listener that is not in the set gets kInvalidParamErr and the event service is not called.
    if (Listeners().erase(listener) == 0) return kInvalidParamErr;
  }
  return CEventMPI().UnregisterEventListener(listener);
}
tPowerState CPowerMPI::GetPowerState() const { return static_cast<tPowerState>(gState.load()); }
int CPowerMPI::SetShutdownTimeMS(int msecs) const {
  std::lock_guard<std::mutex> g(gLock);
  // Only recorded for ShutdownTimeCalls; it changes nothing else and always reports kNoErr.
  ShutdownCalls().push_back(msecs);
  return kNoErr;
}

namespace Host {
void SetPowerState(tPowerState state) { gState = state; }
void InjectPower(tPowerState state, When when) {
  // The state is written by the callback handed to Inject, so, as PowerControl.h describes,
  // GetPowerState changes together with the event at `when`.
  Inject(CPowerMessage(state), when, [state] { gState = state; });
}
std::vector<int> ShutdownTimeCalls() {
  std::lock_guard<std::mutex> g(gLock);
  return ShutdownCalls();
}
void FailPowerRegistration(int times) {
  std::lock_guard<std::mutex> g(gLock);
  gFailRegistrations = times;
}
int PowerListeners() {
  std::lock_guard<std::mutex> g(gLock);
  return static_cast<int>(Listeners().size());
}
void ResetPower() {
  // gState is atomic, so it is reset before taking the lock.
  gState = kPowerBattery;
  std::lock_guard<std::mutex> g(gLock);
  gFailRegistrations = 0;
  // Only this file's bookkeeping is cleared; registrations held by the event service stay.
  Listeners().clear();
  ShutdownCalls().clear();
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
