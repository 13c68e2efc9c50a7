// The clock: RTC::SetRTC answers with the new time at once; the clock screen then sets the
// process's clock through the host seam (never this machine's), the hardware clock through
// the daemon, a time-sync record in every player's log and the accuracy "set by the user".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <SparvoBase/RTC.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include "DaemonServer.h"
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "pxos/host/RtcControl.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* ClockManager() { return CAppManager::Instance(); }

const time_t kBefore = 1262304000;  // 2010-01-01 00:00 UTC: the clock before it is set
const long kSet = 1311111111;       // 2011-07-19 21:31:51 UTC: summer time in the zone below

// The time-sync record with reset code 4 at the end of a log: type 1, 5 bytes, seconds, code.
std::string TimeSyncTail(long seconds) {
  std::string bytes = "\x01\x05";
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<uint32_t>(seconds) >> (8 * i)) & 0xFF);
  return bytes + '\x04';
}

std::string LogOf(int slot) {
  return pxtest::ReadFile("/PX/Bulk/Data/Uploads/" + std::to_string(slot) + "/profile.log");
}

// The library's own messages (module 512), in order.
std::vector<std::string> ClockLines() {
  std::vector<std::string> out;
  for (const auto& line : Host::CapturedDebug()) {
    if (line.module == 512) out.push_back(line.text);
  }
  return out;
}

// The main title sets the clock at its first update and ends the run at its second; what the
// caller saw right after SetRTC goes into seen.
struct ClockSeen {
  int result = 0;
  int seconds = 0;
  timeval tv{7, 7};
  int dateResult = -1;
  current_time date{};
  int setsBeforeScreen = -1;
};

void RunSettingTheClock(ClockSeen& seen) {
  probe::SetScript([&seen](const std::string& name, int update) {
    if (name != MainSwf()) return;
    if (update == 1) {
      seen.result = RTC::SetRTC(kSet);
      seen.seconds = RTC::GetSeconds();
      RTC::GetTimeStruct(seen.tv);
      seen.dateResult = RTC::GetDateStruct(seen.date);
      seen.setsBeforeScreen = pxos::rtc::SetTimeCount();
    }
    if (update == 2) ClockManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, RunManager({"launcher"}));
}

void ExpectClockSet(const ClockSeen& seen, DaemonServer& daemon) {
  EXPECT_EQ(1, seen.result);
  EXPECT_EQ(kSet, seen.seconds);
  EXPECT_EQ(kSet, seen.tv.tv_sec);
  EXPECT_EQ(0, seen.tv.tv_usec);
  EXPECT_EQ(0, seen.setsBeforeScreen);  // nothing set on the caller's thread

  // The pending value in local time, as libc gives it.
  const time_t t = kSet;
  const tm* libc = localtime(&t);
  ASSERT_NE(nullptr, libc);
  EXPECT_EQ(0, seen.dateResult);
  const int got[9] = {seen.date.sec,  seen.date.min,  seen.date.hour, seen.date.mday, seen.date.mon,
                      seen.date.year, seen.date.wday, seen.date.yday, seen.date.isdst};
  const int want[9] = {libc->tm_sec,  libc->tm_min,  libc->tm_hour, libc->tm_mday, libc->tm_mon,
                       libc->tm_year, libc->tm_wday, libc->tm_yday, libc->tm_isdst};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(want[i], got[i]) << "field " << i;
  EXPECT_EQ(1, libc->tm_isdst);

  // The screen ran: the seam's clock, the hardware clock, the logs and the accuracy.
  EXPECT_EQ(1, pxos::rtc::SetTimeCount());
  EXPECT_EQ(kSet, pxos::rtc::LastSetTime());
  EXPECT_EQ(kSet, RTC::GetSeconds());  // the system clock again (pinned, it stands at the set time)
  daemon.WaitFor(DaemonServer::kSetRTCTime, 1);
  EXPECT_EQ(std::vector<uint32_t>{static_cast<uint32_t>(kSet)}, daemon.Values(DaemonServer::kSetRTCTime));
  for (int slot = 0; slot < 3; ++slot) {
    const std::string log = LogOf(slot);
    const std::string tail = TimeSyncTail(kSet);
    ASSERT_GE(log.size(), tail.size()) << slot;
    EXPECT_EQ(tail, log.substr(log.size() - tail.size())) << slot;
  }
  EXPECT_EQ(1, RTC::GetRTCAccuracy());

  const std::vector<std::string> lines = ClockLines();
  const std::vector<std::string> wantLines = {"RTC::SetRTC( 1311111111 )\n", "CRTCState::Enter()\n",
                                              "CRTCState::Update()\n", "CRTCState::Exit()\n"};
  EXPECT_EQ(wantLines, lines);
  // The title under the screen was suspended and resumed around it.
  const std::vector<std::string> calls = CallsOf(MainSwf());
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Suspend"));
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Resume"));
}

struct ClockEnvironment {
  ClockEnvironment() {
    setenv("TZ", "America/New_York", 1);
    tzset();
    pxos::rtc::ResetCalendarClock();
    pxos::rtc::PinCalendarTime(kBefore);
  }
  ~ClockEnvironment() { pxos::rtc::ResetCalendarClock(); }
};
}  // namespace

// No player selected (a cold start leaves the log profile unset): all three logs get the
// record, and the profile is unset again afterwards.
TEST(ManagerClock, SetRTCWithNoPlayerSelected) {
  ClockEnvironment clock;
  InstallDevice();
  DaemonServer daemon;
  ClockSeen seen;
  RunSettingTheClock(seen);
  ExpectClockSet(seen, daemon);
  EXPECT_EQ(kLoggingProfileUnset, CLogFile::Instance()->GetCurrentProfile());
}

TEST(ManagerClock, SetRTCKeepsTheSelectedPlayer) {
  ClockEnvironment clock;
  InstallDevice();
  pxtest::WriteFile("/tmp/restart", "1\n");
  DaemonServer daemon;
  ClockSeen seen;
  RunSettingTheClock(seen);
  ExpectClockSet(seen, daemon);
  EXPECT_EQ(1, CLogFile::Instance()->GetCurrentProfile());
}

// A clock that cannot be set is reported; the hardware clock, the logs and the accuracy are
// written all the same.
TEST(ManagerClock, AFailedSetIsLoggedAndTheRestGoesOn) {
  ClockEnvironment clock;
  InstallDevice();
  DaemonServer daemon;
  pxos::rtc::FailNextSetTime();
  ClockSeen seen;
  RunSettingTheClock(seen);
  EXPECT_EQ(0, pxos::rtc::SetTimeCount());
  EXPECT_EQ(kBefore, RTC::GetSeconds());  // the clock stayed; nothing is pending any more
  bool reported = false;
  for (const auto& line : Host::CapturedDebug()) {
    if (line.module == 512 && line.level == kDbgLvlCritical &&
        line.text == "ERROR: Could not set the date using settimeofday\n") {
      reported = true;
    }
  }
  EXPECT_TRUE(reported);
  daemon.WaitFor(DaemonServer::kSetRTCTime, 1);
  EXPECT_EQ(std::vector<uint32_t>{static_cast<uint32_t>(kSet)}, daemon.Values(DaemonServer::kSetRTCTime));
  const std::string log = LogOf(0);
  const std::string tail = TimeSyncTail(kBefore);  // the record carries the clock as it is
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(tail, log.substr(log.size() - tail.size()));
  EXPECT_EQ(1, RTC::GetRTCAccuracy());
}

// Readings without a pending value come from the clock; a pending value without a local time
// gives 0x10001001; the accuracy setting reads back what was written.
TEST(ManagerClock, ReadingsAndAccuracy) {
  ClockEnvironment clock;
  InstallDevice();
  EXPECT_EQ(kBefore, RTC::GetSeconds());
  timeval tv{};
  EXPECT_EQ(0, RTC::GetTimeStruct(tv));
  EXPECT_EQ(kBefore, tv.tv_sec);
  current_time date{};
  EXPECT_EQ(0, RTC::GetDateStruct(date));
  EXPECT_EQ(109, date.year);  // 2009-12-31 19:00 in New York
  EXPECT_EQ(11, date.mon);

  EXPECT_EQ(0, RTC::GetRTCAccuracy());  // absent
  EXPECT_EQ(1, RTC::SetRTCAccuracy(kRTC_SetByUPC));
  EXPECT_EQ(2, RTC::GetRTCAccuracy());

  EXPECT_EQ(1, RTC::SetRTC(-5));
  EXPECT_EQ(-5, RTC::GetSeconds());
  pxos::rtc::FailLocalTime(true);
  EXPECT_EQ(0x10001001, RTC::GetDateStruct(date));
  EXPECT_EQ(0, pxos::rtc::SetTimeCount());  // SetRTC alone sets nothing
}

// A time before 1970 sets the system clock, but the hardware clock's unsigned field cannot
// hold it: nothing goes to the daemon.
TEST(ManagerClock, ATimeBefore1970StaysOffTheHardwareClock) {
  ClockEnvironment clock;
  InstallDevice();
  DaemonServer daemon;
  probe::SetScript([](const std::string& name, int update) {
    if (name != MainSwf()) return;
    if (update == 1) RTC::SetRTC(-86400);
    if (update == 2) ClockManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(-86400, pxos::rtc::LastSetTime());
  EXPECT_EQ(-86400, RTC::GetSeconds());
  BaseUtils::Instance()->SetRTCTime(7);  // requests are served in order: this one comes first
  daemon.WaitFor(DaemonServer::kSetRTCTime, 1);
  EXPECT_EQ(std::vector<uint32_t>{7}, daemon.Values(DaemonServer::kSetRTCTime));
}
