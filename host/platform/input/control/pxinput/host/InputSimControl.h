// Host only: the simulated "/dev/input/event<n>" devices behind the input seam, as tests script
// and read them. A device has a name (answered to EVIOCGNAME) and a queue of events, each
// ready from a time of the SDK's clock. A select that finds nothing ready lets one millisecond
// pass first (virtual while the clock is frozen), so that a loop polling without a sleep still
// moves on to its next event and key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pxinput/Export.h"

namespace pxinput {
namespace sim {

// No device, nothing queued, nothing open.
PXINPUT_API void Reset();
// "/dev/input/event<number>" answering `name`.
PXINPUT_API void AddDevice(int number, const std::string& name);
// One event (struct input_event of this machine) read from `atMsecs` of the SDK's clock on.
PXINPUT_API void QueueEvent(int number, uint16_t type, uint16_t code, int32_t value, uint64_t atMsecs = 0);
// Raw bytes read alone, as one read, from `atMsecs` on (short or odd reads).
PXINPUT_API void QueueBytes(int number, const std::string& bytes, uint64_t atMsecs = 0);
// The next `times` name requests or selects on that device fail with `error`.
PXINPUT_API void FailName(int number, int error, int times = 1);
PXINPUT_API void FailSelect(int number, int error, int times = 1);
// Device numbers in the order their opens were asked (failed ones included).
PXINPUT_API std::vector<int> OpenAttempts();
PXINPUT_API int OpenDescriptors();

}  // namespace sim
}  // namespace pxinput
