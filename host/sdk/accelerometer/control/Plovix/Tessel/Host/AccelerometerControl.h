// Host only: scripting the accelerometer service stand-in, for tests.
#pragma once
#include <vector>
#include "Plovix/Tessel/AccelerometerMPI.h"
#include "Plovix/Tessel/Host/EventsControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

TESSEL_API void SetAccelerometerPresent(bool present);
// Sends one sample (its time is the SDK clock's) at that moment.
TESSEL_API void InjectAccelerometerSample(int32_t x, int32_t y, int32_t z, When when = Now());
// Sets the orientation GetOrientation reports and sends its message, at that moment.
TESSEL_API void InjectOrientation(int orientation, When when = Now());
// Every SetAccelerometerMode and SetAccelerometerRate argument, in order, refused ones too.
TESSEL_API std::vector<tAccelerometerMode> AccelerometerModeCalls();
TESSEL_API std::vector<uint32_t> AccelerometerRateCalls();
TESSEL_API void ResetAccelerometer();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
