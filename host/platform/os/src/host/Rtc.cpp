// Calendar clock, host side: this machine's clock moved by the times the process set, or a
// time a test pinned. This machine's clock itself is never changed.
#include "pxos/Rtc.h"

#include <cerrno>
#include <mutex>

#include "pxos/host/RtcControl.h"

namespace pxos {

namespace {
// Guards every g* field below; each function here takes it before reading or changing the clock
// state.
std::mutex gLock;
// While pinned, reads give gPinnedSeconds with zero microseconds and sets replace it, leaving the
// offset to apply again after unpinning.
bool gCalendarPinned = false;
time_t gPinnedSeconds = 0;
int64_t gOffsetUSecs = 0;  // set time minus this machine's time, in microseconds
int gSetCount = 0;
time_t gLastSet = 0;
bool gFailNextSet = false;
bool gFailLocalTime = false;

int64_t MachineUSecs() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}
}  // namespace

int GetTimeOfDay(timeval* tv) {
  if (tv == nullptr) {
    errno = EFAULT;
    return -1;
  }
  std::lock_guard<std::mutex> hold(gLock);
  if (gCalendarPinned) {
    tv->tv_sec = gPinnedSeconds;
    tv->tv_usec = 0;
    return 0;
  }
  const int64_t now = MachineUSecs() + gOffsetUSecs;
  tv->tv_sec = static_cast<time_t>(now / 1000000);
  tv->tv_usec = static_cast<suseconds_t>(now % 1000000);
  // Division truncates toward zero, so -300000 µs gives 0 s and -300000 µs; borrowing a second
  // yields -1 s and 700000 µs.
  if (tv->tv_usec < 0) {
    tv->tv_usec += 1000000;
    tv->tv_sec -= 1;
  }
  return 0;
}

time_t CalendarTime() {
  timeval tv{};
  // The status is ignored because tv is never null here, so GetTimeOfDay returns 0.
  GetTimeOfDay(&tv);
  return tv.tv_sec;
}

int SetTimeOfDay(const timeval& tv) {
  std::lock_guard<std::mutex> hold(gLock);
  // An armed failure is used up before the range check, so the next set fails with EPERM even for
  // a bad tv.
  if (gFailNextSet) {
    gFailNextSet = false;
    errno = EPERM;
    return -1;
  }
  if (tv.tv_usec < 0 || tv.tv_usec >= 1000000) {
    errno = EINVAL;
    return -1;
  }
  if (gCalendarPinned) {
    gPinnedSeconds = tv.tv_sec;
  } else {
    // Keeping the difference, not the time, lets the set clock advance with this machine's clock.
    gOffsetUSecs = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec - MachineUSecs();
  }
  // Only successful sets are counted and recorded.
  ++gSetCount;
  gLastSet = tv.tv_sec;
  return 0;
}

bool LocalTime(time_t seconds, tm* out) {
  if (out == nullptr) return false;
  {
    std::lock_guard<std::mutex> hold(gLock);
    // The flag is read under the lock; localtime_r runs after the lock is released.
    if (gFailLocalTime) return false;
  }
  return localtime_r(&seconds, out) != nullptr;
}

namespace rtc {
void PinCalendarTime(time_t seconds) {
  std::lock_guard<std::mutex> hold(gLock);
  gPinnedSeconds = seconds;
  gCalendarPinned = true;
}
void UnpinCalendarTime() {
  std::lock_guard<std::mutex> hold(gLock);
  gCalendarPinned = false;
}
int SetTimeCount() {
  std::lock_guard<std::mutex> hold(gLock);
  return gSetCount;
}
time_t LastSetTime() {
  std::lock_guard<std::mutex> hold(gLock);
  return gLastSet;
}
void FailNextSetTime() {
  std::lock_guard<std::mutex> hold(gLock);
  gFailNextSet = true;
}
void FailLocalTime(bool fail) {
  std::lock_guard<std::mutex> hold(gLock);
  gFailLocalTime = fail;
}
// The offset returns to zero too, so reads follow this machine's clock again.
void ResetCalendarClock() {
  std::lock_guard<std::mutex> hold(gLock);
  gCalendarPinned = false;
  gPinnedSeconds = 0;
  gOffsetUSecs = 0;
  gSetCount = 0;
  gLastSet = 0;
  gFailNextSet = false;
  gFailLocalTime = false;
}
}  // namespace rtc

}  // namespace pxos
