// The whole program with the camera test: B + Left starts it, A grabs the shipped chart (a
// PASS over the picture), B resumes, Right loads the stored test picture, Home leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CameraStillControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "app/TollgateMain.h"
#include "globals/Globals.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;
using pxos::commands::ExitStatus;
using pxos::commands::InstallFake;

namespace {
// Keys pressed one after the other (3 ms apart, as a hand does it: the menu loop acts on the
// combination it saw and drops what came in meanwhile), held, then all released.
void Chord(std::vector<unsigned long> keys, uint64_t at) {
  unsigned long held = 0;
  for (unsigned long k : keys) {
    held |= k;
    Host::InjectButton(held, k, Host::AtMSecs(at));
    at += 3;
  }
  Host::InjectButton(0, held, Host::AtMSecs(at));
}
}  // namespace

TEST(TollgateCameraProgram, GrabsTheShippedChartAndLoadsTheTestPicture) {
  factorytest::LayProgram();
  pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", "_BoardRevLevel=\"B3\";\n");
  pxtest::WriteFile("/PX/Base/Tollgate/meta.inf", "Version=\"1.2.345\"\n");
  InstallFake(" dmesg | grep BMA222", [](const std::string&) { return 0; });
  InstallFake("ls -al /usr/bin/mfgmode.sh", [](const std::string&) { return 0; });
  InstallFake("cat /proc/cmdline | grep -c mmcblk", [](const std::string&) { return ExitStatus(1); });
  Host::ResetCameraStills();
  // The device image ships the chart the camera sees and the same chart as the test picture.
  ASSERT_GT(pxtest::ReadFile("/host/camera/chart1.png").size(), 1000u);
  ASSERT_EQ(pxtest::ReadFile("/host/camera/chart1.png"), pxtest::ReadFile("/PX/Base/Tollgate/Images/PXCameraPic_T.png"));
  pxtest::MakeDirs("/tmp");
  pxtest::WriteFile("/sys/devices/system/board/platform", "TUVA\n");
  gPlatform = 1;
  cameratest::WriteConfig(cameratest::GoodConfig());
  Host::FreezeClock(0);
  Chord({kButtonB, kButtonLeft}, 10);
  Chord({kButtonA}, 30);
  Chord({kButtonB}, 40);
  Chord({kButtonRight}, 50);
  Chord({kButtonHome}, 60);
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 80);
  char argv0[] = "/PX/Base/Tollgate/Tollgate";
  char* argv[] = {argv0, nullptr};
  EXPECT_EQ(0, TollgateMain(1, argv));
  Host::UnfreezeClock();
  int passes = 0;
  for (const auto& d : Host::FontDraws()) passes += d.text == "PASS";
  EXPECT_EQ(2, passes);
  EXPECT_EQ("*** Test PASSED ***", pxtest::ReadFile("/tmp/CamerAppResult.txt"));
  EXPECT_TRUE(pxtest::Exists("/mfgdata/camera/PXCameraPic0_n.csv"));
  EXPECT_TRUE(pxtest::Exists("/mfgdata/camera/PXCameraPic_T_n.csv"));
  const auto lines = pxos::commands::Recorded();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "mkdir -p /PX/Base/Tollgate/Images"));
  EXPECT_TRUE(pxos::device::PoweredOff());
}
