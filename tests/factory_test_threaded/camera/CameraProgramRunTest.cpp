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
#include "ProgramKeys.h"
#include "globals/Globals.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;
using factorytest::Chord;

TEST(TollgateCameraProgram, GrabsTheShippedChartAndLoadsTheTestPicture) {
  factorytest::LayWholeProgram("", true);
  Host::ResetCameraStills();
  // The device image ships the chart the camera sees and the same chart as the test picture.
  ASSERT_GT(pxtest::ReadFile("/host/camera/chart1.png").size(), 1000u);
  ASSERT_EQ(pxtest::ReadFile("/host/camera/chart1.png"),
            pxtest::ReadFile("/PX/Base/Tollgate/Images/PXCameraPic_T.png"));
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
  EXPECT_EQ(0, factorytest::RunProgram());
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
