// Calendar clock, host side: this machine's clock, or a time a test pinned.
#include "pxos/Rtc.h"

#include <atomic>

#include "pxos/host/RtcControl.h"

namespace pxos {

namespace {
std::atomic<bool> gCalendarPinned{false};
std::atomic<time_t> gPinnedSeconds{0};
}  // namespace

time_t CalendarTime() { return gCalendarPinned ? gPinnedSeconds.load() : time(nullptr); }

namespace rtc {
void PinCalendarTime(time_t seconds) {
  gPinnedSeconds = seconds;
  gCalendarPinned = true;
}
void UnpinCalendarTime() { gCalendarPinned = false; }
}  // namespace rtc

}  // namespace pxos
