// Debug filtering and capture, the frozen clock, timers and folders of the SDK stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/KernelControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "pxos/host/RtcControl.h"

using namespace Plovix::Tessel;

// A record is captured only when its level passes both the object's own level and the master
// level; "hidden by master" passes the first but not the second.
TEST(SdkDebug, LevelsFilterAndCaptureRecords) {
  Host::ClearCapturedDebug();
  CDebugMPI debug(0x281);
  debug.SetDebugLevel(kDbgLvlImportant);
  debug.DebugOut(kDbgLvlCritical, "one %d\n", 1);
  debug.DebugOut(kDbgLvlVerbose, "hidden\n");
  debug.SetDebugLevel(kDbgLvlVerbose);
  debug.SetMasterDebugLevel(kDbgLvlNoteable);
  debug.DebugOut(kDbgLvlValuable, "hidden by master\n");
  debug.DebugOut(kDbgLvlNoteable, "two");
  // Puts the master level back so later tests are not filtered by it.
  debug.SetMasterDebugLevel(kDbgLvlVerbose);
  auto lines = Host::CapturedDebug();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("one 1\n", lines[0].text);
  EXPECT_EQ(0x281, lines[0].module);
  EXPECT_EQ("two", lines[1].text);
}

TEST(SdkDebug, AssertRecordsAndReturns) {
  Host::ClearCapturedAsserts();
  CDebugMPI debug(0);
  debug.Assert(1, "%s", "not reported");
  // The percent sign arrives as a %s argument, so it is not read as a format. Only the failing
  // condition (0) is recorded.
  debug.Assert(0, "%s", "100% sure");
  EXPECT_EQ((std::vector<std::string>{"100% sure"}), Host::CapturedAsserts());
}

TEST(SdkKernel, FrozenClockAdvancesOnSleep) {
  CKernelMPI kernel;
  // The frozen clock is set in microseconds. Sleeping 250 ms moves it to 5250 ms. AdvanceClock
  // adds 1000 microseconds, which gives 5251000.
  Host::FreezeClock(5000000);
  EXPECT_EQ(5000000u, kernel.GetElapsedTimeAsUSecs());
  kernel.TaskSleep(250);
  EXPECT_EQ(5250u, kernel.GetElapsedTimeAsMSecs());
  Host::AdvanceClock(1000);
  EXPECT_EQ(5251000u, kernel.GetElapsedTimeAsUSecs());
  Host::UnfreezeClock();
}

namespace {
std::atomic<int> gFired{0};
void OnTimer(unsigned long) { ++gFired; }
}  // namespace

// The SDK's calendar reads and the system's own read one clock: the device's RTC.
TEST(SdkKernel, CalendarFollowsThePinnedClock) {
  // 3 hours, 4 minutes and 5 seconds add 10800 + 240 + 5 = 11045 seconds to the day's start.
  pxos::rtc::PinCalendarTime(1230768000 + 3 * 3600 + 4 * 60 + 5);  // 2009-01-01 03:04:05 UTC
  CKernelMPI kernel;
  unsigned long seconds = 0;
  EXPECT_EQ(kNoErr, kernel.GetElapsedAsSec(seconds));
  EXPECT_EQ(1230768000ul + 11045, seconds);
  current_time now{};
  EXPECT_EQ(kNoErr, kernel.GetElapsedTimeAsStructure(now));
  // The year counts from 1900, so 2009 gives 109.
  EXPECT_EQ(109, now.year);
  EXPECT_EQ(3, now.hour);
  EXPECT_EQ(5, now.sec);
  pxos::rtc::UnpinCalendarTime();
}

TEST(SdkKernel, TimerFiresOnceWhenVirtualTimeReachesIt) {
  gFired = 0;
  CKernelMPI kernel;
  // Time starts at zero and moves only by TaskSleep, so the timer's due moment is exact.
  Host::FreezeClock(0);
  // The counters are process-wide, so the test compares against their values taken before.
  const int created = Host::TimersCreated(), started = Host::TimersStarted();  // the process's counts
  tTimerProperties none = {0, 0, 0, 0, 0};
  tTimerHndl t = kernel.CreateTimer(OnTimer, none, nullptr);
  tTimerProperties twelve = {0, 0, 0, 12, 0};
  ASSERT_EQ(kNoErr, kernel.StartTimer(t, twelve));
  EXPECT_EQ(created + 1, Host::TimersCreated());
  EXPECT_EQ(started + 1, Host::TimersStarted());
  EXPECT_EQ(kInvalidParamErr, kernel.StartTimer(t + 1, twelve));  // no such timer: not counted
  EXPECT_EQ(started + 1, Host::TimersStarted());
  // The timer with 12 in its fourth field is not due after 11999 ms of sleep, and it fires at
  // exactly 12000 ms.
  kernel.TaskSleep(11999);
  // Runs the callbacks that are due before the count is read.
  Host::SettleTimers();
  EXPECT_EQ(0, gFired.load());
  kernel.TaskSleep(1);
  Host::SettleTimers();
  EXPECT_EQ(1, gFired.load());
  // Another 20000 ms covers more than one further 12-second span, yet the count stays 1, so the
  // timer fires once.
  kernel.TaskSleep(20000);
  Host::SettleTimers();
  EXPECT_EQ(1, gFired.load());
  Host::UnfreezeClock();
}

TEST(SdkKernel, FolderQueriesUseLogicalPaths) {
  pxtest::WriteFile("/PX/Bulk/listing/a.txt", "a");
  pxtest::MakeDirs("/PX/Bulk/listing/sub");
  CKernelMPI kernel;
  EXPECT_TRUE(kernel.IsDirectory("/PX/Bulk/listing"));
  EXPECT_FALSE(kernel.IsDirectory("/PX/Bulk/listing/a.txt"));
  // A trailing slash still lists the folder. The entries come back as full logical paths in no set
  // order, so they are sorted before comparing.
  auto entries = kernel.GetFilesInDirectory("/PX/Bulk/listing/");
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.raw());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"/PX/Bulk/listing/a.txt", "/PX/Bulk/listing/sub"}), names);
}

TEST(SdkKernel, ModulesGetSmallNonZeroHandles) {
  CKernelMPI kernel;
  // A successful load gives a nonzero handle below 1000; a missing file gives 0.
  unsigned long h = kernel.LoadModule("libm.so.6");
  ASSERT_NE(0u, h);
  EXPECT_LT(h, 1000u);
  EXPECT_NE(nullptr, kernel.RetrieveSymbolFromModule(h, "cos"));
  EXPECT_EQ(nullptr, kernel.RetrieveSymbolFromModule(h, "no_such_symbol"));
  EXPECT_EQ(kNoErr, kernel.UnloadModule(h));
  EXPECT_EQ(0u, kernel.LoadModule("/PX/Base/missing.so"));
}

TEST(SdkPlatform, SettableIdentity) {
  Host::SetPlatformName("Bremona");
  Host::SetPlatformID(-1);
  Host::SetTouchScreen(false);
  EXPECT_EQ("Bremona", GetPlatformName());
  EXPECT_EQ(-1, GetPlatformID());
  EXPECT_FALSE(HasPlatformCapability(0));
  // The reset brings back the name "Tamsel" and capability 0.
  Host::ResetPlatform();
  EXPECT_EQ("Tamsel", GetPlatformName());
  EXPECT_TRUE(HasPlatformCapability(0));
}

TEST(SdkPlatform, SettableFamily) {
  // The family is empty until it is set and empty again after a reset.
  EXPECT_EQ("", GetPlatformFamily());
  Host::SetPlatformFamily("SLAT");
  EXPECT_EQ("SLAT", GetPlatformFamily());
  Host::ResetPlatform();
  EXPECT_EQ("", GetPlatformFamily());
}
