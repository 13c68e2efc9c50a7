// The calendar clock seam: setting the clock moves the process's own clock, never this machine's.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "pxos/Rtc.h"
#include "pxos/host/RtcControl.h"

namespace {
struct CalendarReset {
  ~CalendarReset() { pxos::rtc::ResetCalendarClock(); }
};

double MonotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

time_t MachineSeconds() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return tv.tv_sec;
}
}  // namespace

TEST(RtcSeam, SetTimeMovesTheSeamClockAndLeavesTheMachineClock) {
  CalendarReset reset;
  const time_t machineBefore = time(nullptr);
  const time_t target = 1230768000;  // 2009-01-01 00:00 UTC
  const double setAt = MonotonicSeconds();
  ASSERT_EQ(0, pxos::SetTimeOfDay(timeval{target, 250000}));
  EXPECT_EQ(1, pxos::rtc::SetTimeCount());
  EXPECT_EQ(target, pxos::rtc::LastSetTime());

  timeval tv{};
  ASSERT_EQ(0, pxos::GetTimeOfDay(&tv));
  const time_t calendar = pxos::CalendarTime();
  // The seam's clock runs on from the set time as this machine's does, however long that took.
  const time_t ranOn = static_cast<time_t>(MonotonicSeconds() - setAt + 0.25) + 1;
  EXPECT_GE(tv.tv_sec, target);
  EXPECT_LE(tv.tv_sec, target + ranOn);
  EXPECT_GE(calendar, tv.tv_sec);
  EXPECT_LE(calendar, target + ranOn);
  EXPECT_GE(time(nullptr), machineBefore);  // this machine's clock did not move back

  pxos::rtc::ResetCalendarClock();
  const time_t before = MachineSeconds();
  const time_t afterReset = pxos::CalendarTime();
  EXPECT_GE(afterReset, before);
  EXPECT_LE(afterReset, MachineSeconds());
}

TEST(RtcSeam, SetTimeWhilePinnedMovesThePin) {
  CalendarReset reset;
  pxos::rtc::PinCalendarTime(1000);
  ASSERT_EQ(0, pxos::SetTimeOfDay(timeval{5000, 0}));
  timeval tv{};
  ASSERT_EQ(0, pxos::GetTimeOfDay(&tv));
  EXPECT_EQ(5000, tv.tv_sec);
  EXPECT_EQ(0, tv.tv_usec);
  EXPECT_EQ(5000, pxos::CalendarTime());
}

TEST(RtcSeam, FailuresAreReportedAndChangeNothing) {
  CalendarReset reset;
  pxos::rtc::PinCalendarTime(1000);
  pxos::rtc::FailNextSetTime();
  errno = 0;
  EXPECT_EQ(-1, pxos::SetTimeOfDay(timeval{5000, 0}));
  EXPECT_EQ(EPERM, errno);
  EXPECT_EQ(1000, pxos::CalendarTime());
  EXPECT_EQ(0, pxos::rtc::SetTimeCount());
  EXPECT_EQ(-1, pxos::SetTimeOfDay(timeval{5000, 1000000}));  // microseconds out of range
  EXPECT_EQ(0, pxos::SetTimeOfDay(timeval{5000, 0}));         // one armed failure only
  EXPECT_EQ(-1, pxos::GetTimeOfDay(nullptr));

  tm out{};
  pxos::rtc::FailLocalTime(true);
  EXPECT_FALSE(pxos::LocalTime(5000, &out));
  pxos::rtc::FailLocalTime(false);
  EXPECT_FALSE(pxos::LocalTime(5000, nullptr));
}

// LocalTime is libc's localtime under the process's time zone.
TEST(RtcSeam, LocalTimeAgreesWithLibc) {
  setenv("TZ", "America/New_York", 1);
  tzset();
  const time_t t = 1246406400;  // 2009-07-01 00:00 UTC: summer time in that zone
  tm ours{};
  ASSERT_TRUE(pxos::LocalTime(t, &ours));
  const tm* libc = localtime(&t);
  ASSERT_NE(nullptr, libc);
  EXPECT_EQ(libc->tm_hour, ours.tm_hour);
  EXPECT_EQ(libc->tm_mday, ours.tm_mday);
  EXPECT_EQ(libc->tm_isdst, ours.tm_isdst);
  EXPECT_EQ(libc->tm_yday, ours.tm_yday);
}
