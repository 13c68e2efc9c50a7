// Host only: scripting the button and touch service stand-in, for tests.
#pragma once
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/EventsControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// A button event {state, transition, time}; time 0 takes the virtual clock in ms.
TESSEL_API void InjectButton(unsigned long state, unsigned long transition, When when = Now(), unsigned long time = 0);
// The state GetButtonState reports until the next button event (the headphones plugged in
// before a test starts: 0x1000).
TESSEL_API void SetButtonState(unsigned long state);
TESSEL_API void InjectTouch(unsigned short state, short x, short y, When when = Now());
TESSEL_API unsigned long TouchRate();
// The rates passed to SetTouchRate, in order (the newest 1000), and what SetTouchRate answers
// (kNoErr until set).
TESSEL_API std::vector<unsigned long> TouchRateSettings();
TESSEL_API void SetTouchRateResult(tErrType result);
TESSEL_API int TouchMode();
TESSEL_API void ResetButtons();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
