// The camera test run whole on the event thread and the virtual clock: capture and analyse the
// camera's chart, save it, resume, load the stored test picture; no camera; bad configuration;
// failed frame grabs and camera switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CameraFixture.h"
#include "ImageIO.h"
#include "Plovix/Tessel/Host/CameraStillControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "TestScreen.h"
#include "hwtests/camera/CameraTest.h"

using namespace Plovix::Tessel;
using namespace cameratest;

namespace {
class TollgateCameraSession : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 2, 1);
    kFontSize_Medium = 14;
    Host::ResetCameraStills();
    pxtest::MakeDirs("/tmp");
    WriteConfig(GoodConfig());
    WritePng(GoodChart(), "/host/camera/chart1.png");
    mDisplay.Register(mHandle, 0, 0, kDisplayOnOverlay, 0);
  }
  void Press(unsigned long key) {
    Host::InjectButton(key, key, Host::AtMSecs(mAt));
    Host::InjectButton(0, key, Host::AtMSecs(mAt + 5));
    mAt += 10;
  }
  int Drew(const std::string& text) {
    int n = 0;
    for (const auto& d : Host::FontDraws()) n += d.text == text;
    return n;
  }
  uint64_t mAt = 10;
};
}  // namespace

TEST_F(TollgateCameraSession, CaptureSaveResumeAndLoad) {
  pxtest::MakeDirs("/PX/Base/Tollgate/Images");
  pxtest::WriteFile("/PX/Base/Tollgate/Images/PXCameraPic_T.png", pxtest::ReadFile("/host/camera/chart1.png"));
  CCameraTest test(mHandle, &debounce_);
  Press(0x8000);  // capture and analyse
  Press(0x8);     // save PXCameraPic0.png
  Press(0x4000);  // resume
  Press(0x4);     // the stored test picture
  Press(0x10000);
  test.Activate();
  EXPECT_EQ(2, Drew("PASS"));
  EXPECT_EQ("*** Test PASSED ***", pxtest::ReadFile("/tmp/CamerAppResult.txt"));
  EXPECT_TRUE(pxtest::Exists("/mfgdata/camera/PXCameraPic0_n.csv"));
  EXPECT_NE(std::string::npos,
            pxtest::ReadFile("/mfgdata/camera/PXCameraPic_T_n.csv").find("*** Camera Test PASSED ***"));
  // The saved picture is the camera's chart.
  std::vector<unsigned char> a(1600 * 1200 * 3), b(1600 * 1200 * 3);
  tVideoSurf sa{1600, 1200, 4800, a.data(), kPixelFormatRGB888}, sb{1600, 1200, 4800, b.data(), kPixelFormatRGB888};
  ASSERT_TRUE(CImageIO().Load("/PX/Base/Tollgate/Images/PXCameraPic0.png", sa));
  ASSERT_TRUE(CImageIO().Load("/host/camera/chart1.png", sb));
  EXPECT_TRUE(a == b);
  EXPECT_EQ(0, Host::RunningCaptures());
  EXPECT_EQ(1u, Host::Layers().size());  // only the overlay is left
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Camera Test Complete Event posted \n"));
}

TEST_F(TollgateCameraSession, NoCameraShowsItAndIgnoresKeys) {
  Host::SetCameraPresent(false);
  CCameraTest test(mHandle, &debounce_);
  Press(0x8000);
  Press(0x4);
  Press(0x100);
  test.Activate();
  EXPECT_EQ(1, Drew("NO CAMERA DETECTED!\n"));
  EXPECT_EQ(0, Drew("PASS") + Drew("FAIL"));
  EXPECT_FALSE(pxtest::Exists("/tmp/CamerAppResult.txt"));
}

TEST_F(TollgateCameraSession, AnOddProgramFolderStaysOneWord) {
  InOddFolder();
  pxtest::WriteFile("/PX/Base/Toll Gate;touch /tmp/pwned;/CameraAppConfig.txt",
                    pxtest::ReadFile("/PX/Base/Tollgate/CameraAppConfig.txt"));
  Host::SetCameraPresent(false);
  CCameraTest test(mHandle, &debounce_);
  Press(0x100);
  pxos::commands::ClearRecorded();
  test.Activate();
  const auto lines = pxos::commands::Recorded();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "mkdir -p " + OddWord("/Images")));
}

TEST_F(TollgateCameraSession, AnUnreadableConfigurationFailsAtOnce) {
  gPlatform = 0;
  CCameraTest test(mHandle, &debounce_);
  test.Activate();
  EXPECT_EQ("*** Test FAILED *** Error reading config. file!\n", pxtest::ReadFile("/tmp/CamerAppResult.txt"));
  EXPECT_EQ(0, Drew("Camera Video Test"));
  EXPECT_EQ(1u, Host::Layers().size());
}

// A failed grab freezes the picture without analysis; Left then has no name to save under;
// a failed switch leaves the capture stopped and a second Up switches.
TEST_F(TollgateCameraSession, FailedGrabSaveAndSwitch) {
  Host::FailCameraCall("GetFrame");
  Host::FailCameraCall("SetCurrentCamera");
  WritePng(GoodChart(), "/host/camera/chart2.png");
  CCameraTest test(mHandle, &debounce_);
  Press(0x8000);
  Press(0x8);
  Press(0x4000);
  Press(0x1);
  Press(0x1);
  Press(0x8000);
  Press(0x10000);
  test.Activate();
  const std::string log = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos, log.find("[CameraTestApp] RGB GetFrame FAILED!\n"));
  EXPECT_NE(std::string::npos, log.find("imgIO.Save Failed! -- image name: \n"));
  EXPECT_NE(std::string::npos, log.find("Failed switching camera, error code 0x10001002 \n"));
  EXPECT_EQ(2, test.currentCamera());
  EXPECT_EQ(1, test.photoIndex());
  EXPECT_TRUE(pxtest::Exists("/mfgdata/camera/PXCameraPicFF0_n.csv"));
  EXPECT_TRUE(pxtest::IsDir("/PX/Base/Tollgate/Images"));
  EXPECT_EQ(1, Drew("FAIL"));  // the first grab's verdict: none yet
  EXPECT_EQ(1, Drew("PASS"));
}
