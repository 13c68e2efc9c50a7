// The inactivity timing on the virtual clock: the screen dims after 120000 ms without user
// activity (60000 paused) and the device powers off 240000 ms (600000 paused) after the last
// activity, unless "/flags/poweron"; activity, a brightness key and EnableInactivity act on it;
// a blocked main loop is not idle time.
#include <gtest/gtest.h>

#include "DaemonServer.h"
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/KernelControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/PowerMPI.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* InactivityManager() { return CAppManager::Instance(); }
unsigned long Now() { return CKernelMPI().GetElapsedTimeAsMSecs(); }

// Brightness settings the daemon was sent, once `count` have come (a setting needs no answer,
// so the last may still be on its way when Run returns).
std::vector<uint32_t> Sets(DaemonServer& d, size_t count = 1) {
  d.WaitFor(DaemonServer::kSetBrightness, count);
  return d.Values(DaemonServer::kSetBrightness);
}
// When the screen dimmed: dimming reads the brightness first, a query the main loop waits for,
// so the daemon sees it at the virtual time of the step.
std::vector<unsigned long> DimTimes(DaemonServer& d) { return d.Times(DaemonServer::kGetBrightness); }

// Within one update turn after the expected time.
void ExpectAbout(unsigned long expected, unsigned long got) {
  EXPECT_GE(got, expected);
  EXPECT_LE(got, expected + 20);
}

// Runs the main title with an action once at the first update at or after `at`.
void AtTime(unsigned long at, std::function<void()> action, unsigned long stopAt = 0) {
  auto done = std::make_shared<bool>(false);
  probe::SetScript([=](const std::string& name, int) {
    if (name != MainSwf()) return;
    if (!*done && Now() >= at) {
      *done = true;
      action();
    }
    if (stopAt != 0 && Now() >= stopAt)
      InactivityManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
}

bool Logged(const std::string& text) { return Host::CapturedDebugText().find(text) != std::string::npos; }
}  // namespace

TEST(ManagerInactivity, DimsAfter120000) {
  InstallDevice();
  DaemonServer daemon;
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, RunManager({"launcher"}));
  ASSERT_EQ(std::vector<uint32_t>{0}, Sets(daemon));
  ExpectAbout(120000, DimTimes(daemon).at(0));
  EXPECT_TRUE(Logged("Screen brightness set for low power ! \n"));
  ExpectAbout(240000, Now());
}

// With the pause screen up: dimmed after 60000 ms, off after 600000 ms, and the message names
// 600000.
TEST(ManagerInactivity, PausedLimits) {
  InstallDevice();
  DaemonServer daemon;
  Host::ClearCapturedDebug();
  unsigned long pausedAt = 0;
  AtTime(300, [&pausedAt] {
    pausedAt = Now();
    Host::InjectButton(0x400, 0x400);
    Host::WaitEventsIdle();
  });
  EXPECT_EQ(0, RunManager({"launcher"}));
  ASSERT_NE(0u, pausedAt);
  ASSERT_EQ(std::vector<uint32_t>{0}, Sets(daemon));
  ExpectAbout(pausedAt + 60000, DimTimes(daemon).at(0));
  EXPECT_TRUE(Logged("Screen brightness set for low power in paused state! \n"));
  EXPECT_TRUE(Logged("System shutting down due to inactivity after 600000 [ms] in paused state ! \n"));
  ExpectAbout(pausedAt + 600000, Now());
}

// A key press while dimmed restores the brightness and counts from zero again.
TEST(ManagerInactivity, ActivityAfterDimmingRestoresAndRestarts) {
  InstallDevice();
  DaemonServer daemon;
  daemon.SetBrightness(2);
  Host::ClearCapturedDebug();
  unsigned long pressedAt = 0;
  AtTime(125000, [&pressedAt] {
    pressedAt = Now();
    Host::InjectButton(0x1, 0x1);
    Host::WaitEventsIdle();
  });
  EXPECT_EQ(0, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 0}), Sets(daemon, 3));
  const auto times = DimTimes(daemon);
  ASSERT_EQ(2u, times.size());
  ExpectAbout(120000, times[0]);
  ExpectAbout(pressedAt + 120000, times[1]);
  EXPECT_TRUE(Logged("Screen brightness set to normal ! \n"));
  ExpectAbout(pressedAt + 240000, Now());
}

// The brightness key while dimmed wakes the timing without restoring the old brightness: the
// key has set one of its own.
TEST(ManagerInactivity, BrightnessKeyWhileDimmed) {
  InstallDevice();
  DaemonServer daemon;
  unsigned long pressedAt = 0;
  AtTime(125000, [&pressedAt] {
    pressedAt = Now();
    Host::InjectButton(0x800, 0x800);
    Host::WaitEventsIdle();
  });
  EXPECT_EQ(0, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), Sets(daemon, 2));  // two dimmings, no restore
  const auto reads = DimTimes(daemon);                        // the dimming, the bar's own reading, the dimming
  ASSERT_EQ(3u, reads.size());
  ExpectAbout(pressedAt, reads[1]);
  ExpectAbout(pressedAt + 120000, reads[2]);
}

// EnableInactivity(false) while dimmed restores the brightness at once and stops the timing;
// EnableInactivity(true) starts it from zero.
TEST(ManagerInactivity, EnableInactivity) {
  InstallDevice();
  DaemonServer daemon;
  daemon.SetBrightness(3);
  unsigned long enabledAt = 0;
  std::vector<uint32_t> afterDisabling;
  probe::SetScript([&](const std::string& name, int) {
    if (name != MainSwf()) return;
    static bool disabled = false;
    if (!disabled && Now() >= 125000) {
      disabled = true;
      InactivityManager()->EnableInactivity(false);
      afterDisabling = Sets(daemon, 2);
    }
    if (enabledAt == 0 && Now() >= 400000) {
      enabledAt = Now();
      InactivityManager()->EnableInactivity(true);
    }
    if (Now() >= 530000) InactivityManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<uint32_t>{0, 3}), afterDisabling);  // restored at once
  EXPECT_EQ((std::vector<uint32_t>{0, 3, 0}), Sets(daemon, 3));
  const auto times = DimTimes(daemon);
  ASSERT_EQ(2u, times.size());
  ExpectAbout(enabledAt + 120000, times[1]);
  EXPECT_FALSE(pxtest::Exists("/tmp/shutdown"));
}

// A blocked main loop (one step of more than 120000 ms) is not idle time.
TEST(ManagerInactivity, ALongStepCountsNothing) {
  InstallDevice();
  DaemonServer daemon;
  unsigned long resumedAt = 0;
  AtTime(
      1000,
      [&resumedAt] {
        CKernelMPI().TaskSleep(130000);
        resumedAt = Now();
      },
      260000);
  EXPECT_EQ(1, RunManager({"launcher"}));
  ASSERT_EQ(std::vector<uint32_t>{0}, Sets(daemon));
  // 1000 ms of idle time before the block, none for the block, 119000 after it.
  ExpectAbout(resumedAt + 119000, DimTimes(daemon).at(0));
}

// "/flags/poweron": the screen dims, the device stays on.
TEST(ManagerInactivity, PowerOnFlagKeepsTheDeviceOn) {
  InstallDevice();
  pxtest::WriteFile("/flags/poweron", "");
  DaemonServer daemon;
  probe::SetScript([](const std::string& name, int) {
    if (name == MainSwf() && Now() >= 300000)
      InactivityManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(std::vector<uint32_t>{0}, Sets(daemon));
  EXPECT_FALSE(pxtest::Exists("/tmp/shutdown"));
  EXPECT_EQ(0, Host::TimersStarted());
  EXPECT_FALSE(InactivityManager()->mShuttingDown);
}

// A power-off while dimmed wakes the screen for the power-down picture.
TEST(ManagerInactivity, PowerOffWakesTheDimmedScreen) {
  InstallDevice();
  DaemonServer daemon;
  daemon.SetBrightness(2);
  AtTime(125000, [] {
    Host::InjectPower(kPowerShutdown);
    Host::WaitEventsIdle();
  });
  EXPECT_EQ(0, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<uint32_t>{0, 2}), Sets(daemon, 2));
  EXPECT_EQ(2, InactivityManager()->mLogOutCause);
  EXPECT_EQ(0, Host::TimersStarted());  // not an inactivity power-off, and not left dimmed
}
