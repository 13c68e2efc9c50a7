// CAppConfig: prefix lookups that wrap once, quoted text, integers with and without a range.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "config/AppConfig.h"

using namespace Plovix::Tessel;

namespace {
const char kPath[] = "/PX/Base/Tollgate/Some.txt";

struct TollgateAppConfig : ::testing::Test {
  void SetUp() override {
    // Each line covers a form the tests probe: a comment, plain integers, quoted and bare text, a
    // line without ';', one with a leading space, and a real.
    pxtest::WriteFile(kPath,
                      "# comment\n"
                      "_Count=10;\n"
                      "_Low=1;\n"
                      "_High=11;\n"
                      "_Name=\"Camera one\";\n"
                      "_Bare=Camera;\n"
                      "_NoSemicolon=4\n"
                      " _Indented=5;\n"
                      "_Real=2.5;\n");
    ASSERT_EQ(0, config.OpenConfigFile(kPath));
  }
  CAppConfig config;
};
}  // namespace

TEST_F(TollgateAppConfig, RangeBoundsAreInclusiveAndAnOutOfRangeValueIsKept) {
  int v = -1;
  // Both bounds are inclusive: the values 1 and 10 each return 0 within the range 1 to 10.
  EXPECT_EQ(0, config.GetInt("_Low", v, 1, 10));
  EXPECT_EQ(1, v);
  EXPECT_EQ(0, config.GetInt("_Count", v, 1, 10));
  EXPECT_EQ(10, v);
  Host::ClearCapturedDebug();
  // 11 is above the maximum 10, so the call returns 1, yet v still takes 11 and an error line
  // names the key and both bounds.
  EXPECT_EQ(1, config.GetInt("_High", v, 1, 10));
  EXPECT_EQ(11, v);
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("[CameraTestApp] Error! _High Value is out of range ... min: 1, max: 10\n"));
}

TEST_F(TollgateAppConfig, LookupsWrapOnceAndFindTheSameKeyAgain) {
  int v = 0;
  // The integer read stops at the '.', so 2.5 gives 2.
  EXPECT_EQ(0, config.GetInt("_Real", v));  // reads to the last line
  EXPECT_EQ(2, v);
  EXPECT_EQ(0, config.GetInt("_Real", v));  // on from there: back to the start once
  double d = 0;
  EXPECT_EQ(0, config.GetFloat("_Real", d));
  EXPECT_DOUBLE_EQ(2.5, d);
  EXPECT_EQ(0, config.GetInt("_Count", v));
  v = 77;
  // A missing key returns 1 and leaves v as it was.
  EXPECT_EQ(1, config.GetInt("_Missing", v));
  EXPECT_EQ(77, v);
  EXPECT_EQ(0, config.GetInt("_Low", v));  // a failed lookup leaves the file usable
}

TEST_F(TollgateAppConfig, LinesThatAreNotSettingsAreIgnored) {
  int v = 0;
  // A line without ';', or with a space before its key, reads as absent.
  EXPECT_EQ(1, config.GetInt("_NoSemicolon", v));
  EXPECT_EQ(1, config.GetInt("_Indented", v));
  EXPECT_EQ(0, config.GetInt("_Cou", v));  // keys match by prefix
  EXPECT_EQ(10, v);
}

TEST_F(TollgateAppConfig, TextStandsBetweenDoubleQuotes) {
  Glib::ustring text = "old";
  EXPECT_EQ(0, config.GetStr("_Name", text));
  EXPECT_EQ("Camera one", text);
  // GetStr returns 1 and clears the text when the value is unquoted; ReadLabel takes the bare
  // value as it stands.
  EXPECT_EQ(1, config.GetStr("_Bare", text));
  EXPECT_EQ("", text);
  EXPECT_EQ(0, config.ReadLabel("_Bare", text));
  EXPECT_EQ("Camera", text);
}

TEST(TollgateAppConfigFile, AMissingFileIsReportedAndLookupsFail) {
  CAppConfig config;
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, config.OpenConfigFile("/PX/none.txt"));
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("Error: Error! Unable to open the configuration file /PX/none.txt \n"));
  // After the failed open a lookup returns 1 and leaves v at 3.
  int v = 3;
  EXPECT_EQ(1, config.GetInt("_Count", v));
  EXPECT_EQ(3, v);
}
