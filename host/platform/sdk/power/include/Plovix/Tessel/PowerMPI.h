// SDK power service: the power state, its change message and the device's shutdown delay.
#pragma once
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

// A fixed underlying type: the service may report a state outside 0 to 7, which callers check.
enum tPowerState : int {
  kPowerNull = 0,
  kPowerExternal = 1,
  kPowerBattery = 2,
  kPowerLowBattery = 3,
  kPowerShutdown = 4,
  kPowerCritical = 5,
  kPowerRechargeable = 6,
  kPowerCharging = 7,
};

class TESSEL_API CPowerMessage : public IEventMessage {
 public:
  explicit CPowerMessage(tPowerState state);
  tPowerState GetPowerState() const;
  IEventMessage* Clone() const override;

 private:
  tPowerState mState;
};

class TESSEL_API CPowerMPI {
 public:
  CPowerMPI();
  ~CPowerMPI();
  // Power messages (and whatever else the listener's groups name) reach the listener through
  // the event service.
  tErrType RegisterEventListener(const IEventListener* listener);
  tErrType UnregisterEventListener(const IEventListener* listener);
  tPowerState GetPowerState() const;
  int SetShutdownTimeMS(int msecs) const;
};

}  // namespace Tessel
}  // namespace Plovix
