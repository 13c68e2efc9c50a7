// Host only: scripting the power service stand-in, for tests.
#pragma once
#include <set>
#include <vector>
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/PowerMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

TESSEL_API void SetPowerState(tPowerState state);
// Sets the state GetPowerState reports and sends its event, at that moment.
TESSEL_API void InjectPower(tPowerState state, When when = Now());
// Every SetShutdownTimeMS argument, in order.
TESSEL_API std::vector<int> ShutdownTimeCalls();
// The next `times` registrations fail (kInvalidParamErr) and register nothing.
TESSEL_API void FailPowerRegistration(int times);
// Listeners registered with the power service and not unregistered.
TESSEL_API int PowerListeners();
TESSEL_API void ResetPower();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
