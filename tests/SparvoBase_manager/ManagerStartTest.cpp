// The start of Run: the cold start only once per power-on, the player slot and its log, the
// invalid slot kept with an assertion, and the frame-rate report.
#include <gtest/gtest.h>

#include <SparvoJSON/System.h>
#include <unistd.h>
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/KernelMPI.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
void ShutDownAtFirstUpdate() {
  probe::SetScript([](const std::string&, int update) {
    if (update == 1) CAppManager::Instance()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
}
}  // namespace

TEST(ManagerStart, ColdStartOncePerPowerOn) {
  for (bool initialExists : {false, true}) {
    SCOPED_TRACE(initialExists);
    InstallDevice();
    ShutDownAtFirstUpdate();
    const std::string guest = CSystemData::Instance()->GetDataProfilePath(kPlayerID_GUEST).raw();
    pxtest::WriteFile(guest + "profile.dsc", "Name=Guest\n");
    pxtest::WriteFile("/sys/devices/platform/px1000-gpio/power", "COLD\n");
    OZM::CSystem().SetRTCAccuracy(1);
    if (initialExists) pxtest::WriteFile("/tmp/initial", "");
    EXPECT_EQ(1, RunManager({"launcher"}));
    EXPECT_TRUE(pxtest::Exists("/tmp/initial"));
    EXPECT_EQ(initialExists, pxtest::Exists(guest + "profile.dsc"));
    EXPECT_EQ(initialExists ? 1u : 0u, OZM::CSystem().GetRTCAccuracy());
    delete CAppManager::Instance();
    pxtest::RemoveAll("/tmp/initial");
  }
}

TEST(ManagerStart, ASlotSelectsItsPlayerAndLog) {
  InstallDevice();
  ShutDownAtFirstUpdate();
  pxtest::WriteFile("/tmp/restart", "2\n");
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(kPlayerID_2, OZM::CSystem().GetCurrentPlayerID());
  EXPECT_EQ(2, CLogFile::Instance()->GetCurrentProfile());
  EXPECT_EQ(5u, CAppManager::Instance()->mLaunchCount);  // start 2, log-in 1 + 2
  EXPECT_FALSE(pxtest::Exists("/tmp/initial"));          // no cold start with a slot
}

// A slot outside -1 to 3 is reported and stored in the settings all the same.
TEST(ManagerStart, AnInvalidSlotIsReportedAndKept) {
  InstallDevice();
  ShutDownAtFirstUpdate();
  Host::ClearCapturedAsserts();
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "7"}));
  ASSERT_FALSE(Host::CapturedAsserts().empty());
  EXPECT_EQ(0u, Host::CapturedAsserts()[0].find("Invalid profile ID supplied by command line: 7\n"));
  EXPECT_EQ(7, static_cast<int>(OZM::CSystem().GetCurrentPlayerID()));
}

TEST(ManagerStart, FrameRateReportWithTheFlag) {
  InstallDevice();
  pxtest::WriteFile("/flags/fps", "");
  probe::SetScript([](const std::string&, int update) {
    if (update == 150) CAppManager::Instance()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, RunManager({"launcher"}));
  int reports = 0;
  for (const auto& line : Host::CapturedDebug()) {
    if (line.text.compare(0, 6, "fps = ") != 0) continue;
    ++reports;
    EXPECT_EQ(kDbgLvlVerbose, line.level);
    EXPECT_NE(std::string::npos, line.text.find(", frames = "));
    EXPECT_NE(std::string::npos, line.text.find(", msec = 10"));
  }
  EXPECT_EQ(1, reports);  // 150 turns of 10 ms: one window of more than a second
}

namespace {
void EndProcess(unsigned long) { _exit(7); }

void RunWithoutMainTitle() {
  Host::SetPlatformName("Kobi");
  InstallDevice();
  CKernelMPI kernel;
  const tTimerProperties none = {0, 0, 0, 0, 0};
  const tTimerProperties second = {0, 0, 0, 1, 0};
  kernel.StartTimer(kernel.CreateTimer(EndProcess, none, nullptr), second);
  CAppManager::Instance()->mUsbConnectPending = false;  // this platform has no critical-folder list
  RunManager({"launcher"});
}
}  // namespace

// A platform without a main title pushes nothing at log-in; the turn still waits 10 ms, so a
// timer one second of virtual time away fires (a spinning loop would never move the clock).
TEST(ManagerStartDeathTest, LogInWithoutAMainTitleDoesNotSpin) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithoutMainTitle(), testing::ExitedWithCode(7), "");
}
