// Reading and setting the device clock. Until the clock screen has run, every reading answers
// with the value set, so that a caller sees its new time at once.
#include <SparvoBase/RTC.h>

#include <boost/shared_ptr.hpp>

#include <SparvoBase/AppManager.h>
#include "Plovix/Tessel/KernelMPI.h"
#include "internal/LibraryDebug.h"
#include "internal/RTCPending.h"
#include "pxos/Rtc.h"

using namespace Plovix::Tessel;

namespace rtcstate {
// Holds the value SetRTC stored until CRTCState::Enter sets it back to kNothingPending. A stored
// value equal to kNothingPending reads as nothing pending.
std::atomic<int32_t> gPendingSeconds{kNothingPending};
}  // namespace rtcstate

namespace {
const int kNoLocalTime = 0x10001001;
}  // namespace

// Returns the pending value when there is one, otherwise the system clock's seconds narrowed to
// int.
int RTC::GetSeconds() {
  const int32_t pending = rtcstate::gPendingSeconds.load();
  if (pending != rtcstate::kNothingPending) return pending;
  timeval tv{};
  pxos::GetTimeOfDay(&tv);
  return static_cast<int>(tv.tv_sec);
}

// Always returns 0. With a pending value, the microseconds are zero.
int RTC::GetTimeStruct(timeval& tv) {
  const int32_t pending = rtcstate::gPendingSeconds.load();
  if (pending != rtcstate::kNothingPending) {
    tv.tv_sec = pending;
    tv.tv_usec = 0;
  } else {
    pxos::GetTimeOfDay(&tv);
  }
  return 0;
}

// Without a pending value, the kernel fills the structure. With one, the value is converted to
// local time, and kNoLocalTime is returned if that fails.
int RTC::GetDateStruct(current_time& t) {
  const int32_t pending = rtcstate::gPendingSeconds.load();
  if (pending == rtcstate::kNothingPending) return static_cast<int>(CKernelMPI().GetElapsedTimeAsStructure(t));
  tm local{};
  if (!pxos::LocalTime(static_cast<time_t>(pending), &local)) return kNoLocalTime;
  // The fields are copied unchanged from tm, so mon counts from 0 and year counts from 1900.
  t.sec = local.tm_sec;
  t.min = local.tm_min;
  t.hour = local.tm_hour;
  t.mday = local.tm_mday;
  t.mon = local.tm_mon;
  t.year = local.tm_year;
  t.wday = local.tm_wday;
  t.yday = local.tm_yday;
  t.isdst = local.tm_isdst;
  return 0;
}

int RTC::GetRTCAccuracy() { return static_cast<int>(OZM::CSystem().GetRTCAccuracy()); }

// Maps the system's result to 1 for success and 0 for failure.
int RTC::SetRTCAccuracy(tRTCAccuracy value) { return OZM::CSystem().SetRTCAccuracy(value) ? 1 : 0; }

// The clock is only set once the pushed screen's Enter runs. Until then the readers above answer
// with the stored value. Always returns 1.
int RTC::SetRTC(long seconds) {
  LibraryDebug().DebugOut(kDbgLvlVerbose, "RTC::SetRTC( %ld )\n", seconds);
  // The long is narrowed to 32 bits before it is stored.
  rtcstate::gPendingSeconds = static_cast<int32_t>(seconds);
  boost::shared_ptr<CAppInterface> screen(new CRTCState(seconds));
  CAppManager::Instance()->PushApp(screen);
  return 1;
}
