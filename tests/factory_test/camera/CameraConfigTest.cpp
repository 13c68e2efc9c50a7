// The camera configuration: file by platform, keys in order with the first failure ending the
// read, regions, the reload, and the settings a chart can't work with.
#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "globals/Globals.h"

using namespace cameratest;
using namespace Plovix::Tessel;

using TollgateCameraConfig = CameraFixture;

TEST_F(TollgateCameraConfig, AGoodFileFillsEveryRecord) {
  Make();
  const tCameraConfig& c = mTest->config();
  EXPECT_EQ("/mfgdata/camera/", mTest->logFilePath());  // a slash appended
  EXPECT_TRUE(mTest->engMode());
  EXPECT_EQ(10, c.markerColOffset);
  EXPECT_EQ(8, c.markerRowOffset);
  EXPECT_EQ(12, c.rgb.maxNumEdges);
  EXPECT_EQ(5, c.rgb.edgePeakSearchRange);
  EXPECT_EQ(10, c.rgb.edgeWidthMax);
  EXPECT_EQ(150, c.rgb.sRow);  // the band: row 300 ± 150
  EXPECT_EQ(450, c.rgb.eRow);
  EXPECT_EQ(0, c.rgb.sCol);
  EXPECT_EQ(1599, c.rgb.eCol);
  EXPECT_EQ(0, c.orgb.sRow);
  EXPECT_EQ(1199, c.orgb.eRow);
  ASSERT_EQ(1, mTest->regionCount());
  EXPECT_EQ(800, mTest->regions()[0].imageRow);
  EXPECT_EQ(100, mTest->regions()[0].sCol);
  EXPECT_EQ(1500, mTest->regions()[0].eCol);
  EXPECT_EQ(245, colorLimits_[0][2][0]);  // blue's B minimum
  EXPECT_EQ(10, colorLimits_[2][1][2]);   // red's G maximum
}

TEST_F(TollgateCameraConfig, FileByPlatformAndNoneForAnUnknownOne) {
  struct Case {
    int platform;
    const char* file;
  } cases[] = {{2, "CameraAppConfigV.txt"}, {3, "CameraAppConfigZ.txt"}};
  Make(false);
  for (const Case& c : cases) {
    gPlatform = c.platform;
    WriteConfig(GoodConfig());
    EXPECT_EQ(0, mTest->ReadConfigurationPrm(false)) << c.file;
    pxtest::RemoveAll(std::string("/PX/Base/Tollgate/") + c.file);
    EXPECT_EQ(1, mTest->ReadConfigurationPrm(false)) << c.file;
  }
  gPlatform = 0;
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, mTest->ReadConfigurationPrm(false));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find(
                                   "[CCameraTest] Error! Unable to read the configuration file /PX/Base/Tollgate\n"));
}

// Each bad key fails the read; the keys before it are read, those after it are not.
TEST_F(TollgateCameraConfig, TheFirstBadKeyEndsTheRead) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: the key is missing
  } cases[] = {{"_LogFilePath", nullptr},
               {"_ImageHoldTime_Sec", "31"},
               {"_ImageAlignmentMarkerColOffset", "481"},
               {"_ORGB_EdgeWidthMax_Pixels", nullptr},
               {"_ORGB_ImageRowNum_0", "0"},
               {"_ImageType", "3"},
               {"_RGB_ImageRowNum_0", "1199"},
               {"_RGB_BarHeight_Pixels", "119"},
               {"_RES_NumRegions", "0"},
               {"_RES_NumRegions", "11"},
               {"_RES_R0_eColNum_0", "1601"},
               {"_RES_R0_MaxVEdgeSpacing_Pixels", "1201"},
               {"_RedColor_B_Max", "256"}};
  for (const Case& c : cases) {
    auto keys = GoodConfig();
    if (c.value == nullptr)
      keys.erase(c.key);
    else
      keys[c.key] = c.value;
    keys["_ImageAlignmentMarkerRowOffset"] = "7";  // read only when the reading got that far
    WriteConfig(keys);
    Make(false);
    Host::ClearCapturedDebug();
    EXPECT_EQ(1, mTest->ReadConfigurationPrm(false)) << c.key;
    const bool pastRowOffset = std::string(c.key) != "_LogFilePath" && std::string(c.key) != "_ImageHoldTime_Sec" &&
                               std::string(c.key) != "_ImageAlignmentMarkerColOffset";
    EXPECT_EQ(pastRowOffset ? 7 : 0, mTest->config().markerRowOffset) << c.key;
    const bool typeMessage =
        Host::CapturedDebugText().find("[CCameraTest] Invalid config file entry! _ImageType: 3\n") != std::string::npos;
    EXPECT_EQ(std::string(c.key) == "_ImageType", typeMessage) << c.key;
    mTest.reset();
    CDisplayMPI().DestroyHandle(mOverlay, 1);
    mOverlay = nullptr;
  }
}

TEST_F(TollgateCameraConfig, DebugLevelAndEngModeHaveDefaults) {
  auto keys = GoodConfig();
  keys.erase("_DebugLevel");
  keys.erase("_EngMode");
  WriteConfig(keys);
  Make();
  EXPECT_FALSE(mTest->engMode());
}

TEST_F(TollgateCameraConfig, AReloadReplacesTheRegionsButNotTheLogFolder) {
  Make();
  auto keys = GoodConfig();
  keys["_RES_NumRegions"] = "2";
  keys["_LogFilePath"] = "\"/elsewhere\"";
  keys["_EngMode"] = "0";
  for (const char* k : {"_MaxNumEdges", "_ExpectedNumVEdges", "_ExpectedNumHEdges", "_VEdgePeakThreshold",
                        "_HEdgePeakThreshold", "_EdgeWidthMax_Pixels", "_EdgePeakSearchRange_Pixels", "_ImageRowNum_0",
                        "_MinVEdgeSpacing_Pixels", "_MaxVEdgeSpacing_Pixels", "_sColNum_0", "_eColNum_0"})
    keys[std::string("_RES_R1") + k] = keys[std::string("_RES_R0") + k];
  keys["_RES_R1_ImageRowNum_0"] = "900";
  WriteConfig(keys);
  EXPECT_EQ(0, mTest->ReadConfigurationPrm(true));
  ASSERT_EQ(2, mTest->regionCount());
  EXPECT_EQ(900, mTest->regions()[1].imageRow);
  EXPECT_EQ("/mfgdata/camera/", mTest->logFilePath());
  EXPECT_TRUE(mTest->engMode());
  keys.erase("_LogFilePath");  // the reload does not need it
  keys["_RES_NumRegions"] = "1";
  WriteConfig(keys);
  EXPECT_EQ(0, mTest->ReadConfigurationPrm(true));
  EXPECT_EQ(1, mTest->regionCount());
  EXPECT_EQ(1, mTest->ReadConfigurationPrm(false));
}

// A failed reload: the keys before the bad one are new, the bad one and those after it old.
TEST_F(TollgateCameraConfig, AFailedReloadKeepsTheBadKeysPreviousValue) {
  Make();
  auto keys = GoodConfig();
  keys["_ImageAlignmentMarkerColOffset"] = "20";
  keys["_ImageAlignmentMarkerRowOffset"] = "300";  // above 272
  keys["_RGB_ImageRowNum_0"] = "500";
  WriteConfig(keys);
  EXPECT_EQ(1, mTest->ReadConfigurationPrm(true));
  EXPECT_EQ(20, mTest->config().markerColOffset);
  EXPECT_EQ(8, mTest->config().markerRowOffset);
  EXPECT_EQ(300, mTest->config().rgb.imageRow);
}

// The squares are read from v[1]..v[6] and h[2], h[3]: a colour chart asking for fewer edges
// is refused and the previous settings stay.
TEST_F(TollgateCameraConfig, AColourChartBelowItsNeedsIsRefused) {
  Make();
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"_RGB_MaxNumEdges", "6"}, {"_RGB_ExpectedNumVEdges", "6"}, {"_RGB_ExpectedNumHEdges", "3"}};
  for (const Case& c : cases) {
    auto keys = GoodConfig();
    keys[c.key] = c.value;
    WriteConfig(keys);
    EXPECT_EQ(1, mTest->ReadConfigurationPrm(true)) << c.key;
    EXPECT_EQ(12, mTest->config().rgb.maxNumEdges) << c.key;
    EXPECT_EQ(7, mTest->config().rgb.expectedNumVEdges) << c.key;
    EXPECT_EQ(4, mTest->config().rgb.expectedNumHEdges) << c.key;
  }
  auto keys = GoodConfig();
  keys["_RGB_MaxNumEdges"] = "0";  // no colour chart at all is fine
  keys["_RGB_ExpectedNumVEdges"] = "0";
  WriteConfig(keys);
  EXPECT_EQ(0, mTest->ReadConfigurationPrm(true));
  EXPECT_EQ(0, mTest->config().rgb.maxNumEdges);
}
