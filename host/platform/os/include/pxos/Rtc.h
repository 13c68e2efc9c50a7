// Calendar clock seam: the device's RTC.
#pragma once
#include <sys/time.h>
#include <ctime>
#include "pxos/Export.h"

namespace pxos {

// The calendar clock, as time(nullptr): seconds since the epoch.
PXOS_API time_t CalendarTime();

// The calendar clock as gettimeofday gives it; returns 0, or -1 with errno set.
PXOS_API int GetTimeOfDay(timeval* tv);

// Sets the calendar clock as settimeofday does; returns 0, or -1 with errno set.
PXOS_API int SetTimeOfDay(const timeval& tv);

// Broken-down local time of `seconds` as localtime_r gives it; false when it cannot.
PXOS_API bool LocalTime(time_t seconds, tm* out);

}  // namespace pxos
