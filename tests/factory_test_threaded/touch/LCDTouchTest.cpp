// The LCD & Touch menu on the event thread: its lines per family and flags, the command lines
// of the movies and the calibration tool, the combined sequence, and the LCD test inside it.
#include "TestScreen.h"

#include <sys/stat.h>
#include <unistd.h>

#include "hwtests/touch/LCDTouch.h"

using namespace Plovix::Tessel;

namespace {
const char kProbe[] = "ls -al /usr/bin/mfgmode.sh";
const char kScript[] = "/usr/bin/mfgmode.sh";
const char kPlayer[] = "/PX/Base/Flash/bin/saplayer /PX/Base/Tollgate/";

class TollgateLCDTouch : public factorytest::TestScreen {
 protected:
  // The probe's fake, and the script itself: the device commands' own probe answers from it.
  void MfgMode(bool available) {
    pxos::commands::InstallFake(
        kProbe, [available](const std::string&) { return available ? 0 : pxos::commands::ExitStatus(1); });
    if (available) {
      pxtest::WriteFile(kScript, "#!/bin/sh\n");
      chmod(pxtest::Host(kScript).c_str(), 0755);
    } else {
      unlink(pxtest::Host(kScript).c_str());
    }
  }
  // Runs the menu through `keys` (one every 100 ms from 10 ms), then Home twice.
  void Run(std::vector<unsigned long> keys) {
    uint64_t at = 10;
    for (unsigned long k : keys) {
      Press(k, at);
      at += 100;
    }
    Press(kButtonHome, at);
    Press(kButtonHome, at + 100);
    CLCDTouch menu(mHandle, &debounce_);
    EXPECT_EQ(0, menu.Activate());
  }
  // The commands run, without the probe of the manufacturing-mode script.
  std::vector<std::string> Commands() {
    std::vector<std::string> lines;
    for (const std::string& l : pxos::commands::Recorded())
      if (l.compare(0, sizeof(kProbe) - 1, kProbe) != 0) lines.push_back(l);
    return lines;
  }
};
}  // namespace

TEST_F(TollgateLCDTouch, MenuLinesByFamilyScriptAndCombinedMode) {
  const struct {
    int screenClass, family;
    bool mfgMode;
    const char* combined;                           // the configured mode
    std::vector<std::pair<const char*, int>> rows;  // text and row; -1: not drawn
  } cases[] = {
      {3,
       3,
       true,
       "3",
       {{"LCD & Touch Screen Tests", 0},
        {"<Up>            LCD Test", 2},
        {"<Down>        Touch Screen Calibration", 3},
        {"<Left>           Touch Screen Linearity", 4},
        {"<Right>         Optical Touch Test", 5},
        {"<Vol-Up>       RMS Test", 6},
        {"<Vol-Down>   Combined Calibration, RMS and Linearity Test", 7},
        {"Press <Home> to return to MAIN MENU", 14}}},
      {3,
       3,
       false,
       "3",
       {{"<Down>        Touch Screen Calibration", -1},
        {"<Left>           Touch Screen Linearity", 3},
        {"<Right>         Optical Touch Test", 4},
        {"<Vol-Up>       RMS Test", 5},
        {"<Vol-Down>   Combined Calibration, RMS and Linearity Test", 6}}},
      {1,
       1,
       true,
       "2",
       {{"<Down>        Touch Screen Calibration", 3},
        {"<Left>           Touch Screen Linearity", 4},
        {"<Right>         Optical Touch Test", -1},
        {"<A>              RMS Test", 5},
        {"<B>              Calibration+RMS Test", 6},
        {"Press <Home> to return to MAIN MENU", 13}}},
      {2, 2, true, "1", {{"<Vol-Up>       RMS Test", 5}, {"<Vol-Down>   Combined Calibration and RMS Test", -1}}},
      {2,
       2,
       true,
       "4",
       {{"<Vol-Up>       RMS Test", 5}, {"<Vol-Down>   Combined Calibration, RMS and Linearity Test", -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("class ") + std::to_string(c.screenClass) + " combined " + c.combined);
    Board(c.screenClass, c.family, 0, std::string("_LCD_combined_test=") + c.combined + ";\n");
    MfgMode(c.mfgMode);
    Run({kButtonB, kButtonVolumeDown});  // the combined keys: nothing without a combined mode
    for (const auto& row : c.rows) {
      const std::vector<int> rows = RowsOf(row.first, LineHeight());
      if (row.second < 0) {
        EXPECT_TRUE(rows.empty()) << row.first;
      } else {
        ASSERT_FALSE(rows.empty()) << row.first;
        EXPECT_EQ(row.second, rows.front()) << row.first;
      }
    }
    if (std::string(c.combined) == "1" || std::string(c.combined) == "4") { EXPECT_TRUE(Commands().empty()); }
    TearDown();
  }
}

TEST_F(TollgateLCDTouch, MovieAndCalibrationCommandLines) {
  Board(3, 1, 0, "_RMS_Avg_Limit=\"1.5\";\n_RMS_TouchToTarget_Limit=\"4\";\n_Calib_Opts=\"-x 3\";\n");
  MfgMode(true);
  pxos::factory::SetTool("new-calib", 1);
  Run({kButtonA, kButtonLeft, kButtonDown});
  EXPECT_EQ((std::vector<std::string>{std::string(kPlayer) + "RMS_test.swf?Avg=1.5\\&TouchToTarget=4",
                                      std::string(kPlayer) + "LinearityTest.swf", "fbctrl /dev/fb0 set blank 0",
                                      "/PX/Base/Tollgate/new-calib -m -w -x 3", "fbctrl /dev/fb0 set blank 1"}),
            Commands());
  EXPECT_TRUE(Drew("TEST FAILED"));
  EXPECT_EQ("", pxtest::ReadFile("/tmp/RMSTestResult"));  // made empty before the movie
}

TEST_F(TollgateLCDTouch, AnOddProgramFolderStaysOneWord) {
  Board(3, 1, 0, "_Calib_Opts=\"-x 3\";\n");
  InOddFolder();
  MfgMode(true);
  pxos::factory::SetTool("new-calib", 1);
  Run({kButtonDown});
  const auto lines = Commands();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), OddWord("/new-calib") + " -m -w -x 3"));
}

// The result file is never made through a link planted at its name: the test fails instead.
TEST_F(TollgateLCDTouch, TheResultFileDoesNotFollowALink) {
  Board(3, 1, 0, "_RMS_Avg_Limit=\"1.5\";\n_RMS_TouchToTarget_Limit=\"4\";\n");
  MfgMode(true);
  pxtest::WriteFile("/PX/Base/precious.txt", "keep me\n");
  pxtest::MakeDirs("/tmp");
  pxtest::RemoveAll("/tmp/RMSTestResult");
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/Base/precious.txt").c_str(), pxtest::Host("/tmp/RMSTestResult").c_str()));
  Run({kButtonA});
  EXPECT_EQ("keep me\n", pxtest::ReadFile("/PX/Base/precious.txt"));
  EXPECT_TRUE(Drew("TEST FAILED"));
}

TEST_F(TollgateLCDTouch, SmallScreensPlayTheirOwnTitlesWithoutAQuery) {
  Board(1, 1);
  MfgMode(false);
  Run({kButtonA, kButtonLeft, kButtonDown});  // Down: no calibration without the script
  EXPECT_EQ((std::vector<std::string>{std::string(kPlayer) + "RMS_testTuva.swf",
                                      std::string(kPlayer) + "LinearityTestTuva.swf"}),
            Commands());
}

TEST_F(TollgateLCDTouch, CombinedSequenceStopsAtTheFirstFailure) {
  const std::string calib = "/PX/Base/Tollgate/new-calib -m -w ", rms = std::string(kPlayer) + "RMS_testTuva.swf",
                    linearity = std::string(kPlayer) + "LinearityTestTuva.swf";
  const struct {
    const char* mode;
    bool mfgMode;
    int calibration;      // the tool's exit code
    const char* verdict;  // what the RMS title writes; "" nothing
    bool ranRMS, ranLinearity, failed;
  } cases[] = {
      {"2", true, 1, "PASS", false, false, true},  // calibration fails: nothing more
      {"2", true, 0, "FAIL", true, false, true},
      {"3", true, 0, "", true, false, true},  // no verdict counts as failed
      {"3", true, 0, "PASSED 0.8", true, true, false},
      {"2", true, 0, "PASS", true, false, false},
      {"3", false, 0, "PASS", true, true, false},  // no script: no calibration step
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " verdict " + c.verdict);
    Board(1, 1, 0, std::string("_LCD_combined_test=") + c.mode + ";\n");
    MfgMode(c.mfgMode);
    pxos::factory::SetTool("new-calib", c.calibration);
    pxos::factory::SetTool("RMS_testTuva.swf", 0, c.verdict);
    Run({kButtonB});
    EXPECT_EQ(c.mfgMode ? 1 : 0, Count(calib));
    EXPECT_EQ(c.ranRMS ? 1 : 0, Count(rms));
    EXPECT_EQ(c.ranLinearity ? 1 : 0, Count(linearity));
    EXPECT_EQ(c.failed, Drew("TEST FAILED"));
    TearDown();
  }
}

TEST_F(TollgateLCDTouch, LcdTestRunsInsideAndIsKeptForTheNextVisit) {
  Board(2, 1);
  MfgMode(true);
  const std::string full = "echo 511 > /sys/class/backlight/px2000-pwm-bl/brightness";
  // Up: the LCD test (its red second); Right steps the light; Home ends it and the menu's
  // screen returns; the second visit steps on from the level the first left.
  Press(kButtonUp, 10);
  Press(kButtonRight, 2000);
  Press(kButtonHome, 3000);
  Press(kButtonUp, 4000);
  Press(kButtonRight, 6000);
  Press(kButtonHome, 7000);
  Press(kButtonHome, 8000);  // ends the menu: the LCD test's Deactivate runs once more
  CLCDTouch menu(mHandle, &debounce_);
  EXPECT_EQ(0, menu.Activate());
  EXPECT_EQ((std::vector<std::string>{"echo 61 > /sys/class/backlight/px2000-pwm-bl/brightness", full,
                                      "echo 211 > /sys/class/backlight/px2000-pwm-bl/brightness", full}),
            Commands());
  EXPECT_EQ(2, static_cast<int>(RowsOf("Red Test", LineHeight()).size()));
  EXPECT_EQ(3, static_cast<int>(RowsOf("<Up>            LCD Test", LineHeight()).size()));
}
