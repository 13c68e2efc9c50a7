// Host only: a pinned calendar clock for tests.
#pragma once
#include <ctime>
#include "pxos/Export.h"

namespace pxos {
namespace rtc {

// Pins CalendarTime at `seconds` until Unpin.
PXOS_API void PinCalendarTime(time_t seconds);
PXOS_API void UnpinCalendarTime();

}  // namespace rtc
}  // namespace pxos
