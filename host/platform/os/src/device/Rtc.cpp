// Calendar clock, device side.
#include "pxos/Rtc.h"

namespace pxos {

time_t CalendarTime() { return time(nullptr); }

int GetTimeOfDay(timeval* tv) { return gettimeofday(tv, nullptr); }

int SetTimeOfDay(const timeval& tv) { return settimeofday(&tv, nullptr); }

// Returns false for a null out pointer or when localtime_r fails; otherwise out holds the local
// broken-down time.
bool LocalTime(time_t seconds, tm* out) { return out != nullptr && localtime_r(&seconds, out) != nullptr; }

}  // namespace pxos
