// Calendar clock, device side.
#include "pxos/Rtc.h"

namespace pxos {

time_t CalendarTime() { return time(nullptr); }

}  // namespace pxos
