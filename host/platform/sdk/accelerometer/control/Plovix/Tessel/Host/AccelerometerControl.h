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

// Where the unit rests, as GetAccelerometerData sees it: each polled sample is the mean plus a
// deterministic noise in [-noise, noise] per axis (a fixed generator started from `seed` each
// time the position is set). The default position reads 0, 0, 0 without noise.
struct AccelerometerPosition {
  int32_t x, y, z;
  int32_t noise;
  uint32_t seed;
};
TESSEL_API void SetAccelerometerPosition(const AccelerometerPosition& position);
// Samples the next polls return, in order, before the position's generator takes over again.
TESSEL_API void QueueAccelerometerSamples(const std::vector<tAccelerometerData>& samples);
// Every sample GetAccelerometerData handed out, in order.
TESSEL_API std::vector<tAccelerometerData> PolledAccelerometerSamples();
// The result of every later SetAccelerometerRate / SetAccelerometerMode call (kNoErr again
// undoes it); a refused setting leaves the service as it was.
TESSEL_API void FailAccelerometerRate(tErrType error);
TESSEL_API void FailAccelerometerMode(tErrType error);
TESSEL_API void ResetAccelerometer();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
