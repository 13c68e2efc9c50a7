// Power service stand-in: a settable state and recorded shutdown delays.
#include "Plovix/Tessel/PowerMPI.h"

#include <atomic>
#include <mutex>

#include "Plovix/Tessel/Host/PowerControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// The state starts at kPowerBattery and is atomic, so reads and sets need no lock.
std::atomic<int> gState{kPowerBattery};
std::mutex gLock;
std::vector<int>& ShutdownCalls() {
  // Never deleted, and guarded by gLock.
  static auto* calls = new std::vector<int>;
  return *calls;
}
}  // namespace

CPowerMessage::CPowerMessage(tPowerState state) : IEventMessage(kPowerStateChanged), mState(state) {}
tPowerState CPowerMessage::GetPowerState() const { return mState; }
IEventMessage* CPowerMessage::Clone() const { return new CPowerMessage(*this); }

CPowerMPI::CPowerMPI() {}
CPowerMPI::~CPowerMPI() {}
tPowerState CPowerMPI::GetPowerState() const { return static_cast<tPowerState>(gState.load()); }
// Only records the requested delay, nothing is scheduled, and it always returns kNoErr.
int CPowerMPI::SetShutdownTimeMS(int msecs) const {
  std::lock_guard<std::mutex> g(gLock);
  ShutdownCalls().push_back(msecs);
  return kNoErr;
}

namespace Host {
void SetPowerState(tPowerState state) { gState = state; }
void InjectPower(tPowerState state, When when) {
  // Hands Inject the message, the timing and a callback that stores the state. This function never
  // sets gState itself.
  Inject(CPowerMessage(state), when, [state] { gState = state; });
}
// Returns a copy of the recorded delays in call order.
std::vector<int> ShutdownTimeCalls() {
  std::lock_guard<std::mutex> g(gLock);
  return ShutdownCalls();
}
// Restores the battery state and forgets every recorded shutdown delay.
void ResetPower() {
  gState = kPowerBattery;
  std::lock_guard<std::mutex> g(gLock);
  ShutdownCalls().clear();
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
