// The camera test's result file, analysis log names and picture names.
#include <gtest/gtest.h>

#include "../../common/WriterKinds.h"
#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "pxos/FileSystem.h"

using namespace cameratest;

using TollgateCameraFiles = CameraFixture;

TEST_F(TollgateCameraFiles, ResultFileBytes) {
  Make();
  pxtest::WriteFile("/tmp/CamerAppResult.txt", "an older and much longer result\n");
  mTest->LogTestResult(false, "Error reading config. file!\n");
  EXPECT_EQ("*** Test FAILED *** Error reading config. file!\n", pxtest::ReadFile("/tmp/CamerAppResult.txt"));
  EXPECT_FALSE(mTest->testPassed());
  mTest->LogTestResult(true, "");
  EXPECT_EQ("*** Test PASSED ***", pxtest::ReadFile("/tmp/CamerAppResult.txt"));
  EXPECT_TRUE(mTest->testPassed());
}

TEST_F(TollgateCameraFiles, AnalysisLogNameAndOpening) {
  Make();
  struct Case {
    const char* image;
    const char* suffix;
    const char* file;
  } cases[] = {{"PXCameraPic0.png", "_n", "/mfgdata/camera/PXCameraPic0_n.csv"},
               {"/PX/x.y/PXCameraPic_T.tga", "_o", "/mfgdata/camera/PXCameraPic_T_o.csv"},
               {"a.b.c", "_n", "/mfgdata/camera/a_n.csv"}};
  for (const Case& c : cases) {
    pxtest::WriteFile(c.file, "stale");
    FILE* f = mTest->InitDataLog(c.image, c.suffix);
    ASSERT_NE(nullptr, f) << c.image;
    fclose(f);
    EXPECT_EQ(std::string("Mfg Camera Test V 6.04 --- 9/4/2011\nImage: ") + c.image + "\n\n", pxtest::ReadFile(c.file));
  }
  pxtest::RemoveAll("/mfgdata/camera");
  EXPECT_EQ(nullptr, mTest->InitDataLog("PXCameraPic0.png", "_n"));
}

// Ten names per camera, the eleventh reusing the first; camera 2's carry "FF".
TEST_F(TollgateCameraFiles, PictureNamesCycle) {
  Make();
  std::string names;
  for (int i = 0; i < 11; ++i) {
    mTest->SetNextImageFileName();
    names += mTest->imageFileName().raw() + " ";
  }
  EXPECT_EQ(
      "PXCameraPic0.png PXCameraPic1.png PXCameraPic2.png PXCameraPic3.png PXCameraPic4.png "
      "PXCameraPic5.png PXCameraPic6.png PXCameraPic7.png PXCameraPic8.png PXCameraPic9.png PXCameraPic0.png ",
      names);
  mTest->SetCurrentCamera(2);
  mTest->SetNextImageFileName();
  EXPECT_EQ("PXCameraPicFF1.png", mTest->imageFileName());
  struct Case {
    const char* type;
    const char* ext;
  } cases[] = {{"1", ".tga"}, {"2", ".jpg"}, {"0", ".png"}};
  for (const Case& c : cases) {
    auto keys = GoodConfig();
    keys["_ImageType"] = c.type;
    WriteConfig(keys);
    ASSERT_EQ(0, mTest->ReadConfigurationPrm(true));
    EXPECT_EQ(c.ext, mTest->ImageFileExt());
  }
}

TEST_F(TollgateCameraFiles, TheRGBDataLogGetsItsHeaderOnce) {
  Make();
  for (int i = 0; i < 2; ++i) {
    FILE* f = mTest->OpenRGBDataLog();
    ASSERT_NE(nullptr, f);
    fputs("row\n", f);
    fclose(f);
  }
  const std::string c = "Target#, Color, sCol, eCol, sRow, eRow, #points, avrR, avrG, avrB, Result, ";
  EXPECT_EQ("Mfg Camera Test V 6.04 --- 9/4/2011\nImage, Result_All, " + c + c + c + "\nrow\nrow\n",
            pxtest::ReadFile("/mfgdata/camera/CameraTestRGBData.csv"));
}

// The camera test's result file and logs lie where other programs write: a regular file or none
// is written as before; a FIFO, a link to /dev/zero or a folder fails at once as a file that
// cannot be created, and is left where it was.
TEST_F(TollgateCameraFiles, OnlyARegularFileIsWrittenAndNothingElseBlocks) {
  Make();
  const std::string header = "Mfg Camera Test V 6.04 --- 9/4/2011\n";
  const std::string rgb = "/mfgdata/camera/CameraTestRGBData.csv";
  const std::string c = "Target#, Color, sCol, eCol, sRow, eRow, #points, avrR, avrG, avrB, Result, ";
  // Writes a row through the stream: 0 when it opened, 1 when it was refused.
  const auto row = [](FILE* f) {
    if (f == nullptr) return 1;
    fputs("row\n", f);
    return fclose(f) == 0 ? 0 : 2;
  };
  const pxtest::Writer writers[] = {
      {"result file", "/tmp/CamerAppResult.txt",
       [&] {
         mTest->LogTestResult(true, "");
         return 0;  // reports nothing
       },
       0, 0, [](bool) { return pxtest::RegularWith("/tmp/CamerAppResult.txt", "*** Test PASSED ***"); }},
      {"analysis log", "/mfgdata/camera/PXCameraPic0_n.csv",
       [&] { return row(mTest->InitDataLog("PXCameraPic0.png", "_n")); }, 0, 1,
       [&](bool) {
         return pxtest::RegularWith("/mfgdata/camera/PXCameraPic0_n.csv", header + "Image: PXCameraPic0.png\n\nrow\n");
       }},
      {"RGB data log", rgb, [&] { return row(mTest->OpenRGBDataLog()); }, 0, 1,
       [&](bool before) {
         return pxtest::RegularWith(rgb,
                                    before ? "old\nrow\n" : header + "Image, Result_All, " + c + c + c + "\nrow\n");
       }},
  };
  for (const pxtest::Writer& w : writers) pxtest::ExpectOnlyARegularFileIsWritten(w);
}
