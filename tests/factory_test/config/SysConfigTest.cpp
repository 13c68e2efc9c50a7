// CSysConfig: "TollgateConfig.txt" lookups, defaults and getters, and the _TestBoot rewrite.
#include <gtest/gtest.h>

#include <string>

#include "../../common/BoundedChild.h"
#include "../../common/FileKinds.h"
#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "config/AppConfig.h"
#include "config/SysConfig.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

namespace {
const char kFile[] = "/PX/Base/Tollgate/rsrc/TollgateConfig.txt";

class TollgateSysConfig : public ::testing::Test {
 protected:
  void SetUp() override { factorytest::LayProgram(); }
  int Read(const std::string& text) {
    pxtest::WriteFile(kFile, text);
    return mConfig.ReadConfigFile();
  }
  std::string Text(int (CSysConfig::*getter)(Glib::ustring&), int* result = nullptr) {
    Glib::ustring value("stale");
    const int r = (mConfig.*getter)(value);
    if (result != nullptr) *result = r;
    return value;
  }
  CSysConfig mConfig;
};
}  // namespace

TEST_F(TollgateSysConfig, BoardRevisionAloneLeavesEveryDefault) {
  EXPECT_EQ(0, Read("_BoardRevLevel=\"B3\";\n"));
  EXPECT_EQ(5, mConfig.GetDebugLevel());
  EXPECT_EQ(511, mConfig.GetBacklightDefault());
  EXPECT_EQ(511, mConfig.GetBacklightMax());
  EXPECT_EQ(0, mConfig.GetBacklightMin());  // no readable record: the configured minimum
  int value = -1;
  EXPECT_EQ(0, mConfig.GetMic_Recording_Time(value));
  EXPECT_EQ(4, value);
  EXPECT_EQ(1, mConfig.GetBL_dim_value(value));
  EXPECT_EQ(50, value);
  EXPECT_EQ(1, mConfig.GetLCD_combined_test(value));
  EXPECT_EQ(0, value);
  int result = -1;
  EXPECT_EQ("B3", Text(&CSysConfig::GetValidBoardRev, &result));
  EXPECT_EQ(0, result);
  EXPECT_EQ("", Text(&CSysConfig::GetPanel_Type, &result));
  EXPECT_EQ(1, result);
  EXPECT_EQ(0.0f, mConfig.GetTR_maxX());
  EXPECT_FALSE(mConfig.SkipBoardRevValidation());
  EXPECT_EQ(0, mConfig.GetTestBoot());
}

TEST_F(TollgateSysConfig, MissingFileOrBoardRevisionFails) {
  pxtest::RemoveAll(kFile);
  EXPECT_EQ(1, mConfig.ReadConfigFile());                      // no file at all
  EXPECT_EQ(1, Read("_DebugLevel=3;\n_BoardRevLevel=B3;\n"));  // unquoted: missing
  EXPECT_EQ(3, mConfig.GetDebugLevel());
  int result = 0;
  EXPECT_EQ("", Text(&CSysConfig::GetValidBoardRev, &result));
  EXPECT_EQ(1, result);
}

TEST_F(TollgateSysConfig, EverySettingReachesItsGetter) {
  EXPECT_EQ(0, Read("# line settings\n"
                    "_DebugLevel=2;\n_BacklightDefault=300; default\n_BacklightMin=  12;\n_BacklightMax=480;\n"
                    "_BoardRevLevel=\"R2\";\n_SkipBoardRevValidation=1;\n_SkipBootDeviceTest=0;\n"
                    "_Mic_Recording_Time=6;\n_LCD_combined_test=3;\n_Calib_Opts=\"-a -b\";\n_BL_dim_value=40;\n"
                    "_Panel_Type=\"CPT\";\n_RMSAll_Limit=\"2.5\";\n_RMS_MaxAbsErr_Limit_X=\"5\";\n"
                    "_RMS_MaxAbsErr_Limit_Y=\"6\";\n_RMS_MaxAbsErr_Limit_X_L=\"7\";\n_RMS_MaxAbsErr_Limit_Y_L=\"8\";\n"
                    "_RMS_Avg_Limit=\"1.5\";\n_RMS_TouchToTarget_Limit=\"4\";\n_TR_maxX=\"900.5\";\n"
                    "_TR_minX=\"17\";\n_TR_maxY=\"800\";\n_TR_minY=\"20\";\n_TR_touchX=\"1.25\";\n_TR_touchY=\"2\";\n"
                    "_TR_sresX=\"330\";\n_TR_sresY=\"470\";\n_TestBoot=1;\n"));
  EXPECT_EQ(2, mConfig.GetDebugLevel());
  EXPECT_EQ(300, mConfig.GetBacklightDefault());
  EXPECT_EQ(12, mConfig.GetBacklightMin());
  EXPECT_EQ(480, mConfig.GetBacklightMax());
  EXPECT_TRUE(mConfig.SkipBoardRevValidation());
  int value = 0;
  EXPECT_EQ(0, mConfig.GetMic_Recording_Time(value));
  EXPECT_EQ(6, value);
  EXPECT_EQ(0, mConfig.GetLCD_combined_test(value));
  EXPECT_EQ(3, value);
  EXPECT_EQ(0, mConfig.GetBL_dim_value(value));
  EXPECT_EQ(40, value);
  const struct {
    int (CSysConfig::*getter)(Glib::ustring&);
    const char* value;
  } texts[] = {{&CSysConfig::GetValidBoardRev, "R2"},       {&CSysConfig::GetCalib_Opts, "-a -b"},
               {&CSysConfig::GetPanel_Type, "CPT"},         {&CSysConfig::GetRMSAllLimit, "2.5"},
               {&CSysConfig::GetRMSMaxAbsErrLimitX, "5"},   {&CSysConfig::GetRMSMaxAbsErrLimitY, "6"},
               {&CSysConfig::GetRMSMaxAbsErrLimitX_L, "7"}, {&CSysConfig::GetRMSMaxAbsErrLimitY_L, "8"},
               {&CSysConfig::GetRMSAvgLimit, "1.5"},        {&CSysConfig::GetRMSTouchToTargetLimit, "4"},
               {&CSysConfig::GetRMSMaxAbsErrLimit, ""}};
  for (const auto& t : texts) EXPECT_EQ(t.value, Text(t.getter));
  EXPECT_FLOAT_EQ(900.5f, mConfig.GetTR_maxX());
  EXPECT_FLOAT_EQ(17.0f, mConfig.GetTR_minX());
  EXPECT_FLOAT_EQ(800.0f, mConfig.GetTR_maxY());
  EXPECT_FLOAT_EQ(20.0f, mConfig.GetTR_minY());
  EXPECT_FLOAT_EQ(1.25f, mConfig.GetTR_touchX());
  EXPECT_FLOAT_EQ(2.0f, mConfig.GetTR_touchY());
  EXPECT_FLOAT_EQ(330.0f, mConfig.GetTR_sresX());
  EXPECT_FLOAT_EQ(470.0f, mConfig.GetTR_sresY());
  EXPECT_EQ(1, mConfig.GetTestBoot());
  mConfig.SetBacklightDefault(481);  // above the maximum: ignored
  EXPECT_EQ(300, mConfig.GetBacklightDefault());
  mConfig.SetBacklightDefault(12);
  EXPECT_EQ(12, mConfig.GetBacklightDefault());
}

TEST_F(TollgateSysConfig, LookupsGoOnFromTheLastAndWrapOnce) {
  // The debug level before the board revision and the maximum after it are both found.
  EXPECT_EQ(0, Read("_DebugLevel=3;\n_BoardRevLevel=\"x\";\n_BacklightMax=400;\n"));
  EXPECT_EQ(3, mConfig.GetDebugLevel());
  EXPECT_EQ(400, mConfig.GetBacklightMax());
  // After the three lines found in a row, the recording time comes from the line after them,
  // not from the first one in the file.
  CSysConfig second;
  pxtest::WriteFile(kFile,
                    "_Mic_Recording_Time=7;\n_BoardRevLevel=\"x\";\n_SkipBoardRevValidation=0;\n"
                    "_SkipBootDeviceTest=0;\n_Mic_Recording_Time=9;\n");
  EXPECT_EQ(0, second.ReadConfigFile());
  int value = 0;
  second.GetMic_Recording_Time(value);
  EXPECT_EQ(9, value);
  // A second line of a key is not reached once the first is found.
  CSysConfig third;
  pxtest::WriteFile(kFile, "_BoardRevLevel=\"x\";\n_DebugLevel=2;\n_BacklightDefault=100;\n_DebugLevel=4;\n");
  EXPECT_EQ(0, third.ReadConfigFile());
  EXPECT_EQ(2, third.GetDebugLevel());
}

TEST_F(TollgateSysConfig, MalformedLinesReadAsAbsent) {
  const std::string pad(79 - 1, '#');
  EXPECT_EQ(0, Read("_BoardRevLevel=\"x\";\n"
                    "_DebugLevel 3;\n"          // no '='
                    "_BacklightMax=300\n"       // no ';'
                    "_Mic_Recording_Time=0;\n"  // not positive
                    "_Panel_Type=CPT;\n"        // not quoted
                    "#" +
                    pad +
                    "_BacklightMin=9;\n"  // the rest of an 80+ character line
                    "_Calib_Opts=\"" +
                    std::string(64, 'o') +
                    "\";\n"  // 79 characters: read whole
                    "_BL_dim_value=" +
                    std::string(65, '0') +
                    "7;\n"  // 81: its ';' falls beyond 79
                    "_RMS_MaxAbsErr_Limit_X_L=\"7\";\n"
                    "_RMS_MaxAbsErr_Limit_X=\"5\";\n"));
  EXPECT_EQ(5, mConfig.GetDebugLevel());
  EXPECT_EQ(511, mConfig.GetBacklightMax());
  EXPECT_EQ(0, mConfig.GetBacklightMin());
  int value = -1;
  EXPECT_EQ(1, mConfig.GetMic_Recording_Time(value));
  EXPECT_EQ(0, value);
  EXPECT_EQ(1, mConfig.GetBL_dim_value(value));
  EXPECT_EQ("", Text(&CSysConfig::GetPanel_Type));
  EXPECT_EQ(std::string(64, 'o'), Text(&CSysConfig::GetCalib_Opts));
  // A key matches only with '=' behind it: X does not take the X_L line's value.
  EXPECT_EQ("5", Text(&CSysConfig::GetRMSMaxAbsErrLimitX));
  EXPECT_EQ("7", Text(&CSysConfig::GetRMSMaxAbsErrLimitX_L));
}

TEST_F(TollgateSysConfig, LowLevelReaders) {
  pxtest::WriteFile(kFile, "_A=  42 apples;\n_B=\"two words\" trailing;\n_C=-1.5e2;\n");
  FILE* file = fopen(pxtest::Host(kFile).c_str(), "r");
  ASSERT_NE(nullptr, file);
  Glib::ustring text("stale");
  int number = 7;
  double real = 3.0;
  EXPECT_EQ(0, mConfig.GetInt(file, "_A", number));
  EXPECT_EQ(42, number);
  EXPECT_EQ(0, mConfig.ReadLabel(file, "_B", text));
  EXPECT_EQ("\"two words\" trailing", text);
  EXPECT_EQ(0, mConfig.GetStr(file, "_B", text));
  EXPECT_EQ("two words", text);
  EXPECT_EQ(0, mConfig.GetFloat(file, "_C", real));
  EXPECT_DOUBLE_EQ(-150.0, real);
  number = 7;
  real = 3.0;
  EXPECT_EQ(1, mConfig.GetInt(file, "_D", number));  // not found: out values untouched, cleared texts
  EXPECT_EQ(1, mConfig.GetFloat(file, "_D", real));
  EXPECT_EQ(1, mConfig.GetStr(file, "_D", text));
  EXPECT_EQ(7, number);
  EXPECT_EQ(3.0, real);
  EXPECT_EQ("", text);
  fclose(file);
}

TEST_F(TollgateSysConfig, TestBootRewriteKeepsEveryOtherByte) {
  const std::string head = "_BoardRevLevel=\"x\"; comment\r\n# notes\n";
  const std::string tail = "_Panel_Type=\"CPT\";\n_BL_dim_value=40;";  // no final newline
  struct Case {
    std::string before;
    int value;
    std::string after;
  } cases[] = {
      {head + "_TestBoot=0;\n" + tail, 1, head + "_TestBoot=1;\n" + tail},
      {head + "_TestBoot=0;\n" + tail, 10, head + "_TestBoot=10;\n" + tail},  // longer: the next line stays
      {head + "_TestBoot=12345;\n" + tail, -2, head + "_TestBoot=-2;\n" + tail},
      {head + tail, 1, head + tail + "\n_TestBoot=1;\n"},
      {"", 0, "_TestBoot=0;\n"},
  };
  for (const Case& c : cases) {
    pxtest::WriteFile(kFile, c.before);
    pxos::commands::ClearRecorded();
    EXPECT_EQ(0, mConfig.WriteConfigFile(c.value));
    EXPECT_EQ(c.after, pxtest::ReadFile(kFile));
    EXPECT_FALSE(pxtest::Exists(std::string(kFile) + ".atomic"));
    EXPECT_EQ(std::vector<std::string>{"sync"}, pxos::commands::Recorded());
  }
  pxtest::RemoveAll(kFile);
  EXPECT_EQ(1, mConfig.WriteConfigFile(1));
  EXPECT_FALSE(pxtest::Exists(kFile));
}

// The configuration files lie in the program's folder, which a cartridge may hold: only a
// regular file is read (and rewritten) as before; a FIFO, a link to /dev/zero or a folder fails
// as a missing file does, at once, and is left where it was.
TEST_F(TollgateSysConfig, OnlyARegularFileIsReadAndNothingElseBlocks) {
  const std::string text = "_BoardRevLevel=\"B3\";\n_TestBoot=0;\n";
  for (pxtest::FileKind kind : pxtest::kFileKinds) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    const int expected = kind == pxtest::FileKind::kRegular ? 0 : 1;
    ASSERT_TRUE(pxtest::PlaceKind(kFile, kind, text));
    EXPECT_EQ(expected, pxtest::InBoundedChild([&] { return mConfig.ReadConfigFile(); }));
    EXPECT_EQ(expected, pxtest::InBoundedChild([&] { return CAppConfig().OpenConfigFile(kFile); }));
    EXPECT_EQ(expected, pxtest::InBoundedChild([&] { return mConfig.WriteConfigFile(1); }));
    EXPECT_TRUE(pxtest::StillKind(kFile, kind));
    if (kind == pxtest::FileKind::kRegular) {
      EXPECT_EQ("_BoardRevLevel=\"B3\";\n_TestBoot=1;\n", pxtest::ReadFile(kFile));
    }
  }
}

// The rewrite's shadow is made afresh: whatever an earlier crash or another program left at its
// name is removed first (a folder stays, and the rewrite fails at once), so nothing there holds
// the test, and the file is rewritten as ever.
TEST_F(TollgateSysConfig, AnythingLeftAtTheShadowsNameIsReplacedAndNeverBlocks) {
  const std::string shadow = std::string(kFile) + ".atomic";
  const std::string text = "_BoardRevLevel=\"B3\";\n_TestBoot=0;\n";
  for (pxtest::FileKind kind : pxtest::kFileKinds) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    pxtest::WriteFile(kFile, text);
    ASSERT_TRUE(pxtest::PlaceKind(shadow, kind, "leftover\n"));
    const bool folder = kind == pxtest::FileKind::kFolder;
    EXPECT_EQ(folder ? 1 : 0, pxtest::InBoundedChild([&] { return mConfig.WriteConfigFile(1); }));
    EXPECT_EQ(folder ? text : "_BoardRevLevel=\"B3\";\n_TestBoot=1;\n", pxtest::ReadFile(kFile));
    EXPECT_EQ(folder, pxtest::StillKind(shadow, kind));
    if (!folder) EXPECT_FALSE(pxtest::Exists(shadow));
  }
}
