// Calendar clock seam: the device's RTC.
#pragma once
#include <ctime>
#include "pxos/Export.h"

namespace pxos {

// The calendar clock, as time(nullptr): seconds since the epoch.
PXOS_API time_t CalendarTime();

}  // namespace pxos
