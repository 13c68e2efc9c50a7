// The older chart layout: seven horizontal edges exactly, squares between h[5] and h[6], its
// own "_o" log and the reason in the result file.
#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"

using namespace cameratest;

namespace {
struct TollgateCameraOldChart : CameraFixture {
  std::string Run(const Chart& chart) {
    auto keys = GoodConfig();
    keys["_ORGB_ExpectedNumHEdges"] = "7";
    WriteConfig(keys);
    Make();
    LoadChart(chart);
    mTest->ExecRGBTest_OldColorChart("PXCameraPic0.png");
    return pxtest::ReadFile("/tmp/CamerAppResult.txt");
  }
};

// Black above row 20 and two bars: five edges before the squares' top (199) and bottom (399).
Chart OldChart() {
  Chart c = GoodChart();
  c.rects[0] = "(0, 0, 1600, 20, (0, 0, 0))";
  c.rects.push_back("(0, 40, 1600, 60, (0, 0, 0))");
  c.rects.push_back("(0, 80, 1600, 100, (0, 0, 0))");
  return c;
}
}  // namespace

TEST_F(TollgateCameraOldChart, PassesOnSevenEdgesAndFailsWithTheReason) {
  EXPECT_EQ("*** Test PASSED ***", Run(OldChart()));
  const std::string log = pxtest::ReadFile("/mfgdata/camera/PXCameraPic0_o.csv");
  EXPECT_NE(std::string::npos, log.find("edgeRow, Magnitude\n19, 3060\n39, 3060\n59, 3060\n79, 3060\n99, 3060\n"
                                        "199, 3060\n399, 3060\n"));
  EXPECT_NE(std::string::npos,
            log.find("PXCameraPic0.png, PASS, 0, Blue, 239, 359, 239, 359, 14641, 0, 0, 255, PASS, "));
  mTest.reset();
  EXPECT_EQ("*** Test FAILED *** Found 4 H-Edges .. expected: 7\n", Run(GoodChart()));
  EXPECT_NE(std::string::npos,
            pxtest::ReadFile("/mfgdata/camera/PXCameraPic0_o.csv")
                .find("Image, Result_All, \nPXCameraPic0.png, FAIL -- Found 4 H-Edges .. expected: 7\n"));
}
