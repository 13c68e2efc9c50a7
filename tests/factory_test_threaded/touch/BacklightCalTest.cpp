// The backlight and ADC calibration menu on the event thread: the fixture's verdict polled
// from "/tmp/BLCalResult" (written at a chosen virtual time), Home on either key in every
// wait, the manual calibrations with their stores and result screens, the backlight test.
#include "TestScreen.h"

#include "hwtests/touch/BacklightCal.h"

using namespace Plovix::Tessel;

namespace {
const char kResult[] = "/tmp/BLCalResult";
const char kBrightness[] = "/sys/class/backlight/px2000-pwm-bl/brightness";

class TollgateBacklightCal : public factorytest::TestScreen {
 protected:
  void Run() {
    CBacklightCal cal(mHandle, &debounce_);
    EXPECT_EQ(0, cal.Activate());
  }
};
}  // namespace

TEST_F(TollgateBacklightCal, AutoCalibrationPollsTheFixturesVerdictUntilHome) {
  const struct {
    const char* written;  // by the fixture at 500 ms; null: never
    unsigned long home;   // the key that leaves the verdict or the poll
    bool passed, failed;
  } cases[] = {
      {"PASSED\n", kButtonHome, true, false},
      {"FAIL: no light\n", kButtonMenu, false, true},  // Home reports Menu's bit on SLAT and ZUK
      {"BUSY\n", kButtonMenu, false, false},           // still in progress at Home
      {"", kButtonHome, false, false},
      {nullptr, kButtonHome, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written != nullptr ? c.written : "(never)");
    Board(2, 2);
    pxtest::WriteFile(kResult, "PASS\n");  // a stale verdict is removed first
    pxtest::WriteFile(kBrightness, "200\n");
    if (c.written != nullptr) pxos::factory::WriteFileAt(kResult, c.written, 500);
    Press(kButtonUp, 10);
    Press(c.home, 3000);
    Press(kButtonHome, 4000);
    Run();
    EXPECT_EQ("rm -f /tmp/BLCalResult", pxos::commands::Recorded().front());
    EXPECT_EQ(c.passed ? 1 : 0, Count("pxd"));
    EXPECT_EQ(c.passed, Drew("Calibration Completed Successfully!"));
    EXPECT_EQ(c.failed, Drew("Calibration Failed!"));
    if (c.passed || c.failed) {
      EXPECT_TRUE(Drew(c.written));  // line 8: the file's first line
    }
    EXPECT_EQ(c.passed || c.failed ? "511" : "200\n", pxtest::ReadFile(kBrightness));
    EXPECT_EQ(1, Count("fbctrl /dev/fb0 set blank 1"));
    EXPECT_EQ(2, static_cast<int>(RowsOf("<Up>     Auto Backlight and ADC Calibration", LineHeight()).size()));
    TearDown();
  }
}

TEST_F(TollgateBacklightCal, ManualCalibrationStoresTheScriptsLevelOrFails) {
  const struct {
    int script;         // exit code of BackLightCal.sh
    const char* level;  // what it leaves in the brightness file
    bool toolRefuses;   // "mfgdata set bl" exits 1
    bool passed;
    const char* stored;  // "" nothing
  } cases[] = {
      {0, "300", false, true, "22"}, {0, "0", false, true, "-128"}, {1, "300", false, false, ""},
      {0, "512", false, false, ""},  {0, "300", true, false, ""},  // the refused store is a failed calibration
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " script " + std::to_string(c.script));
    Board(1, 1);
    pxtest::WriteFile(kBrightness, "200\n");
    pxos::factory::SetTool("BackLightCal.sh", c.script, c.level);
    if (c.toolRefuses) pxos::factory::FailMfgDataSet(1);
    Press(kButtonDown, 10);
    Press(kButtonDown, 500);  // on the result screen: nothing
    Press(kButtonHome, 1000);
    Press(kButtonHome, 1500);
    Run();
    EXPECT_EQ(1, Count("/PX/Base/Tollgate/BackLightCal.sh"));
    EXPECT_EQ(c.passed, Drew("Calibration Completed Successfully!"));
    EXPECT_EQ(!c.passed, Drew("Calibration Failed!"));
    EXPECT_EQ(c.stored, pxos::factory::MfgDataValue("bl"));
    EXPECT_EQ("511", pxtest::ReadFile(kBrightness));
    EXPECT_EQ(2, static_cast<int>(RowsOf("Backlight and ADC Calibration", LineHeight()).size()));
    TearDown();
  }
}

TEST_F(TollgateBacklightCal, AdcCalibrationAndBacklightTest) {
  Board(2, 1);
  pxos::factory::SetTool("ManADCCal.sh", 0, "ADC 1.02");
  pxtest::WriteFile(kBrightness, "200\n");
  Press(kButtonLeft, 10);
  Press(kButtonHome, 500);
  Press(kButtonRight, 1000);  // the backlight test waits for Home
  Press(kButtonHome, 2000);
  Press(kButtonHome, 2500);
  Run();
  EXPECT_TRUE(Drew("Calibration Completed Successfully!"));
  EXPECT_TRUE(Drew("ADC 1.02\n"));
  EXPECT_EQ("200\n", pxtest::ReadFile(kBrightness));  // the ADC result leaves the light alone
  EXPECT_TRUE(Drew("Please take backlight measurement...... "));
  EXPECT_EQ(
      (std::vector<std::string>{"/PX/Base/Tollgate/ManADCCal.sh", "fbctrl /dev/fb0 set blank 1",
                                "pxd-ctrl set backlight 2", "pxd-ctrl set backlight 3", "fbctrl /dev/fb0 set blank 1"}),
      pxos::commands::Recorded());
}
