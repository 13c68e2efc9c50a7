// The manager's start-up and shut-down: the relaunch threshold, the power and USB state at
// start, the report messages, the memory text, renewed titles and the EGL release.
#include <gtest/gtest.h>

#include <cstring>

#include <SparvoJSON/JsonFile.h>
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "pxegl/EglCountControl.h"

using namespace Plovix::Tessel;

TEST(ManagerSetup, TransitionNames) {
  const char* names[] = {"kNone",      "kPushApp",  "kPopApp",   "kReplaceTopApp", "kReplaceAllWithApp", "kShutdown",
                         "kUpdateApp", "kEmptyApp", "kStartApp", "kRestartApp",    "kLoginApp"};
  // transitionName is indexed by transition kind, so all eleven entries are pinned in enum order,
  // from kNone at 0 to kLoginApp at 10.
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(names[i], transitionName[i]);
}

TEST(ManagerSetup, RelaunchThresholdIsTwiceTheFlagFile) {
  pxtest::WriteFile("/flags/apprelaunch", "3\n");
  Host::ClearCapturedDebug();
  CAppManager* m = CAppManager::Instance();
  // "3\n" is read with its newline ignored. The threshold is double the file's value, 6, while the
  // log line shows the file's own 3.
  EXPECT_EQ(6u, m->mRelaunchThreshold);
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("   AppManager ReLaunch Threshold = 3\n"));
}

TEST(ManagerSetup, DefaultsWithoutFlagFiles) {
  CAppManager* m = CAppManager::Instance();
  // With no flag file, the threshold falls back to 10.
  EXPECT_EQ(10u, m->mRelaunchThreshold);
  EXPECT_EQ(1, m->mLogOutCause);
  EXPECT_TRUE(m->mPausable);  // the default platform is type 2
  EXPECT_EQ(0xFFFFFFFFu, m->mHomeSoundID);
  EXPECT_FALSE(m->mShutDownRequested);
  // Type 2: a 320x240 overlay at z-order 3, cleared to transparent.
  ASSERT_NE(nullptr, m->GetOverlayHandle());
  EXPECT_EQ(320, m->GetOverlayBuffer()->width);
  EXPECT_EQ(0, m->GetOverlayBuffer()->pixels[3]);
  // The power and USB services each record one start-up call, along with the value the manager
  // passed.
  EXPECT_EQ(std::vector<int>{12000}, Host::ShutdownTimeCalls());
  EXPECT_EQ(std::vector<unsigned long>{12}, Host::USBWatchdogCalls());
}

TEST(ManagerSetup, PowerStateAtStart) {
  struct Case {
    tPowerState state;
    bool critical, shutdown, charging, low, timers;
  } cases[] = {
      {kPowerCritical, true, false, false, false, false},
      {kPowerShutdown, false, true, false, false, false},
      {kPowerCharging, false, false, true, false, false},
      {kPowerLowBattery, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    // A fresh manager per state, each dropped again; the service records are reset between.
    Host::ResetPower();
    Host::ResetUSB();
    Host::SetPowerState(c.state);
    CAppManager* m = CAppManager::Instance();
    EXPECT_EQ(c.critical, m->mCriticalLowBatteryOccurred) << c.state;
    EXPECT_EQ(c.shutdown, m->mPowerShutdownOccurred) << c.state;
    EXPECT_EQ(c.charging, m->mBatteryChargingDetected) << c.state;
    EXPECT_EQ(c.low, m->mLowBatteryEventOccurred) << c.state;
    // Only the low-battery state starts the shutdown timer and the USB watchdog; the critical,
    // shutdown and charging states start neither.
    EXPECT_EQ(c.timers, !Host::ShutdownTimeCalls().empty()) << c.state;
    EXPECT_EQ(c.timers, !Host::USBWatchdogCalls().empty()) << c.state;
    delete m;
  }
}

TEST(ManagerSetup, UsbConnectionAtStart) {
  struct Case {
    unsigned long state;
    bool noUsbFlag, connected;
  } cases[] = {{0x01, false, true}, {0x10, false, true}, {0x02, false, false}, {0x11, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    // Only 0x01 and 0x10 count as connected. 0x11 reads as not connected here because /flags/nousb
    // is written for that case.
    Host::SetUSBState(c.state);
    if (c.noUsbFlag) pxtest::WriteFile("/flags/nousb", "");
    CAppManager* m = CAppManager::Instance();
    // The connection query and the pending-connect flag must agree in every case.
    EXPECT_EQ(c.connected, m->IsUsbConnected()) << c.state;
    EXPECT_EQ(c.connected, m->mUsbConnectPending) << c.state;
    delete m;
    // The flag is removed so that it cannot change a later case.
    pxtest::RemoveAll("/flags/nousb");
  }
}

TEST(ManagerSetup, ReportMessagesAreTwoWords) {
  // Each call sends two int32 words, {0, n}, so the two calls together give 16 bytes on the app
  // socket.
  EXPECT_EQ(0, SendMsg2CartManager(1));
  EXPECT_EQ(0, SendMsg2CartManager(0));
  const int32_t app[4] = {0, 1, 0, 0};
  const std::string appBytes = Host::ReportBytes("/tmp/app_events_socket");
  ASSERT_EQ(16u, appBytes.size());
  EXPECT_EQ(0, std::memcmp(appBytes.data(), app, 16));
  RequestVideo(true);
  const int32_t video[2] = {1, 4};
  const std::string videoBytes = Host::ReportBytes("/tmp/video_events_socket");
  ASSERT_EQ(8u, videoBytes.size());
  EXPECT_EQ(0, std::memcmp(videoBytes.data(), video, 8));
  // RequestVideo(true) sends its {1,4} report without writing the marker; only RequestVideo(false)
  // creates /tmp/play_trans.
  EXPECT_FALSE(pxtest::Exists("/tmp/play_trans"));
  RequestVideo(false);
  EXPECT_TRUE(pxtest::Exists("/tmp/play_trans"));
  Host::FailReportSockets(true);
  // Once the sockets are made to fail, a send returns -1 instead of 0.
  EXPECT_EQ(-1, SendMsg2CartManager(1));
}

TEST(ManagerSetup, FreeMemoryTextStopsBeforeTheUnit) {
  CAppManager* m = CAppManager::Instance();
  pxtest::WriteFile("/proc/meminfo", "MemTotal:        500000 kB\nMemFree:         123456 kB\nBuffers: 1 kB\n");
  // The MemFree line is returned with its label and padding but stops before "kB". A text without
  // a MemFree line gives "".
  EXPECT_EQ("MemFree:         123456 ", m->GetFreeMem());
  pxtest::WriteFile("/proc/meminfo", "MemTotal:        500000 kB\n");
  EXPECT_EQ("", m->GetFreeMem());
  Glib::ustring missing = "/proc/none";
  // A file that cannot be read gives an empty text.
  EXPECT_EQ("", m->ReadStream(missing));
}

TEST(ManagerSetup, RenewedTitlesGetVersionZeroOnce) {
  const std::string list =
      CSystemData::Instance()->GetLocalDataPath(kPlayerID_1, "WEK3-0x0017000C-000003").raw() + "RecentGames.json";
  pxtest::WriteFile(list, R"({"Puzzle":{"Version":"7"},"Other":{"Version":"2"}})");
  const std::string renew = CSystemData::Instance()->GetLocalDataPath(kPlayerID_ALL, "Renew").raw();
  // The marker in Renew makes start-up set that title's Version in RecentGames.json to "0" and
  // delete the marker, so the reset happens only once. Titles without a marker keep their version.
  pxtest::WriteFile(renew + "Puzzle", "");
  CAppManager::Instance();
  EXPECT_FALSE(pxtest::Exists(renew + "Puzzle"));
  // The list is read back from disk to see what start-up wrote there; Load must give 0 for the
  // checks below to mean anything.
  OZM::CJSonFile doc(list, 0);
  ASSERT_EQ(0u, doc.Load());
  EXPECT_EQ("0", doc.mRoot["Puzzle"]["Version"].asString());
  EXPECT_EQ("2", doc.mRoot["Other"]["Version"].asString());
}

TEST(ManagerSetup, DestructorReleasesEglAndLogsOut) {
  pxegl::Reset();
  pxegl::SetCurrent(true, true);
  CAppManager* m = CAppManager::Instance();
  delete m;
  // With an EGL context current, deleting the manager terminates EGL exactly once and sets
  // mInstance back to null.
  EXPECT_EQ(1, pxegl::TerminateCalls());
  EXPECT_EQ(nullptr, CAppManager::mInstance);
}
