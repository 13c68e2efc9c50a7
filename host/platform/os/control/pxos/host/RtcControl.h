// Host only: a pinned calendar clock for tests, and what was done to it.
#pragma once
#include <ctime>
#include "pxos/Export.h"

namespace pxos {
namespace rtc {

// Pins CalendarTime at `seconds` until Unpin.
PXOS_API void PinCalendarTime(time_t seconds);
PXOS_API void UnpinCalendarTime();

// SetTimeOfDay never touches this machine's clock: it moves the process's own calendar
// clock, which then runs on from the new time (or stays there while pinned).
// The number of successful SetTimeOfDay calls, and the seconds the last one set.
PXOS_API int SetTimeCount();
PXOS_API time_t LastSetTime();
// The next SetTimeOfDay fails with EPERM (as without the right to set the clock).
PXOS_API void FailNextSetTime();
// LocalTime fails while this is true.
PXOS_API void FailLocalTime(bool fail);
// Back to this machine's clock: no pin, no offset, no armed failure, counts cleared.
PXOS_API void ResetCalendarClock();

}  // namespace rtc
}  // namespace pxos
