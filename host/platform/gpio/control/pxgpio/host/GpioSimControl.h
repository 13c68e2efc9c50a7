// Host only: the simulated "/dev/gpio" behind the GPIO seam, as tests script and read it.
// Pins are named by the driver's pin word; each has a function, an output enable, a level and
// a pull-up. The six requests of the driver (type 'g', a two-word record) are answered:
//   0x40046700 set level, 0x40046701 output enable, 0xc0046702 read level,
//   0x40046703 set function, 0x40046707 set pull-up, 0xc0046708 read pull-up.
#pragma once
#include <cstdint>
#include <vector>

#include "pxgpio/Export.h"

namespace pxgpio {
namespace sim {

struct Pin {
  int function = 1;  // 0 is plain GPIO; pins start in their other function
  int outputEnable = 0;
  int level = 0;
  int pullUp = 0;
};

// One request as the device saw it: the record before it (pin word, value) and the result
// (0, or -1 with `error` holding errno). Reads carry the value they returned.
struct Request {
  unsigned long request;
  uint32_t pin;
  uint32_t value;
  int result;
  int error;
};

// Back to a device with no pin set, nothing logged, no failure queued and nothing open.
PXGPIO_API void Reset();
PXGPIO_API std::vector<Request> Requests();
PXGPIO_API Pin GetPin(uint32_t pinWord);
// An input level driven from outside (a presence switch, a battery sense line).
PXGPIO_API void SetInputLevel(uint32_t pinWord, int level);
// A wire between two pins (a pair of lines on the board, or a short between them). Connected
// pins form one net, whose level a pin reads: the level of an output-enabled pin of the net
// (low wins between several), else 1 when a pin of the net has its pull-up on (a floating line),
// else the pin's own level. A pin never connected reads its own level as before.
PXGPIO_API void Connect(uint32_t pinWordA, uint32_t pinWordB);
// The next `times` opens fail with `error`; times < 0: every one.
PXGPIO_API void FailOpen(int error, int times = 1);
// The next `times` requests of that number fail with `error` and change nothing; times < 0:
// every one.
PXGPIO_API void FailRequest(unsigned long request, int error, int times = 1);
// Descriptors opened and not closed; opens that succeeded.
PXGPIO_API int OpenDescriptors();
PXGPIO_API int Opens();

}  // namespace sim
}  // namespace pxgpio
