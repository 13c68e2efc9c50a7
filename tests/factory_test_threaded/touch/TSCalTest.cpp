// The touch-screen calibration: the movie's command by the included movie's presence, the
// calibration file's backup, default, setcal and restore in order at each failure, the default
// line parsing back, and the record written only after the movie passed.
#include "TestScreen.h"

#include "Plovix/Tessel/Host/EventsControl.h"
#include "hwtests/touch/TSCal.h"
#include "mfg/MfgData.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;

namespace {
const char kCal[] = "/flags/pointercal";
const char kOld[] = "11 22 33 44 55 66 77\n";
const char kNew[] = "-29000 -100 25000000 -600 -26000 21000000 65536";
const char kPlayerSlat[] = "/PX/Base/Flash/bin/saplayer /PX/Base/SLAT/Calibrate.swf?mfgmode=2";
const char kPlayerApp[] = "/PX/Base/Flash/bin/saplayer /PX/Base/Tollgate/calibrate.swf?mfgmode=2";
const char kDefault[] = "echo -29676 -170 25786444 -632 -26927 21441222 65536 > /flags/pointercal";
const char kBackup[] = "mv -f /flags/pointercal /flags/pointercal_prev";
const char kRestore[] = "mv -f /flags/pointercal_prev  /flags/pointercal";

class TollgateTSCal : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 1);
    gVestrimaCIP = 0;
    pxtest::WriteFile(kCal, kOld);
    // Blank partitions: a record this program may write.
    pxtest::WriteFile("/dev/mtd3", std::string(4096, '\xFF'));
    pxtest::WriteFile("/dev/mtd4", std::string(4096, '\xFF'));
    pxos::factory::SetTool("calibrate.swf", 0, kNew);
    pxos::factory::SetTool("Calibrate.swf", 0, kNew);
  }
  void TearDown() override {
    gVestrimaCIP = 0;
    TestScreen::TearDown();
  }
  std::vector<int> Record() {
    CMfgData mfg;
    std::vector<int> values(7, -1);
    if (mfg.Init() != 0 || mfg.GetTSCalData(values.data()) != 0) values.clear();
    return values;
  }
  // The commands after the movie's selection.
  std::vector<std::string> Commands() {
    std::vector<std::string> lines = pxos::commands::Recorded();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) {
                                 return l.compare(0, 19, "/usr/bin/mfgmode.sh") == 0 || l.compare(0, 3, "ls ") == 0;
                               }),
                lines.end());
    return lines;
  }
  // Drawn in that colour on that line (the line height is 0 before Activate prepared the font).
  bool Shown(const std::string& text, int row, unsigned long color) {
    for (const auto& d : Host::FontDraws())
      if (d.text == text && d.color == color && (d.y == 0 ? true : d.y == row * LineHeight())) return true;
    return false;
  }
};
}  // namespace

TEST_F(TollgateTSCal, CalibrationStoresTheMoviesValues) {
  for (bool included : {true, false}) {
    SetUp();
    if (included)
      pxtest::WriteFile("/PX/Base/SLAT/Calibrate.swf", "movie");
    else
      pxtest::RemoveAll("/PX/Base/SLAT/Calibrate.swf");
    CTSCal cal(mHandle, &debounce_);
    EXPECT_TRUE(cal.CalibrateTS());
    const char* player = included ? kPlayerSlat : kPlayerApp;
    EXPECT_EQ((std::vector<std::string>{"echo USER ABORTED > /tmp/TSCalResult", kBackup, kDefault, "setcal", player,
                                        "setcal", "rm -f /flags/pointercal_prev", "killall saplayer"}),
              Commands());
    EXPECT_EQ(std::string(kNew) + "\n", pxtest::ReadFile(kCal));
    EXPECT_FALSE(pxtest::Exists("/flags/pointercal_prev"));
    EXPECT_EQ("USER ABORTED\n", pxtest::ReadFile("/tmp/TSCalResult"));
    EXPECT_EQ((std::vector<int>{-29000, -100, 25000000, -600, -26000, 21000000, 65536}), Record());
    EXPECT_TRUE(Shown("Touch Panel Calibration PASSED!", 2, 0xFF00FF00));
    EXPECT_TRUE(Shown("Press <Home> to return to PREVIOUS MENU", 14, 0xFF44CC00));
    TearDown();
  }
}

TEST_F(TollgateTSCal, EveryFailureRestoresTheBackupAndStoresNothing) {
  const std::vector<int> blank = Record();
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> commands;  // up to the restore
    const char* line4;                  // the error shown, or null
  } cases[] = {
      {"default not written",
       [] { pxos::device::FailCommand("echo", 2); },
       {"echo USER ABORTED > /tmp/TSCalResult", kBackup, kDefault},
       nullptr},
      {"driver refused the default",
       [] { pxos::factory::SetTool("setcal", 1); },
       {"echo USER ABORTED > /tmp/TSCalResult", kBackup, kDefault, "setcal"},
       nullptr},
      {"movie failed",
       [] { pxos::factory::SetTool("calibrate.swf", 1, kNew); },
       {"echo USER ABORTED > /tmp/TSCalResult", kBackup, kDefault, "setcal", kPlayerApp},
       nullptr},
      // Fewer than seven numbers are refused, not stored with made-up ones.
      {"short line",
       [] { pxos::factory::SetTool("calibrate.swf", 0, "1 2 3"); },
       {"echo USER ABORTED > /tmp/TSCalResult", kBackup, kDefault, "setcal", kPlayerApp},
       "Error! Unable to read file: /flags/pointercal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    pxos::commands::ClearRecorded();
    CTSCal cal(mHandle, &debounce_);
    EXPECT_FALSE(cal.CalibrateTS());
    std::vector<std::string> expected = c.commands;
    expected.push_back(kRestore);
    expected.push_back("setcal");
    EXPECT_EQ(expected, Commands());
    EXPECT_EQ(kOld, pxtest::ReadFile(kCal));
    EXPECT_FALSE(pxtest::Exists("/flags/pointercal_prev"));
    if (c.line4 != nullptr) { EXPECT_TRUE(Shown(c.line4, 4, 0xFFFF0000)); }
    EXPECT_TRUE(Shown("Touch Panel Calibration FAILED!", 2, 0xFFFF0000));
    EXPECT_EQ(blank, Record());
    TearDown();
  }
}

TEST_F(TollgateTSCal, ARefusedRecordShowsItsStepAndCode) {
  // Partitions of the other variant (not blank, not valid here): the update refuses them.
  pxtest::WriteFile("/dev/mtd3", std::string(4096, '\x5A'));
  pxtest::WriteFile("/dev/mtd4", std::string(4096, '\x5A'));
  CTSCal cal(mHandle, &debounce_);
  EXPECT_FALSE(cal.CalibrateTS());
  EXPECT_TRUE(
      Shown("Error! mfgData.Update () returned:  " + std::to_string(CMfgData::kErrForeignRecord), 4, 0xFFFF0000));
  EXPECT_EQ(kOld, pxtest::ReadFile(kCal));
  EXPECT_EQ(std::string(4096, '\x5A'), pxtest::ReadFile("/dev/mtd3"));
}

TEST_F(TollgateTSCal, TheDefaultAndLooseLinesParse) {
  CTSCal cal(mHandle, &debounce_);
  const struct {
    const char* line;
    std::vector<int> values;  // empty: refused
  } cases[] = {
      {"-29676 -170 25786444 -632 -26927 21441222 65536\n", {-29676, -170, 25786444, -632, -26927, 21441222, 65536}},
      {"  +1   -2  3 +4 5\t6 7", {1, -2, 3, 4, 5, 6, 7}},
      {"1 2 3 4 5 6", {}},
      {"1 2 3 4 5 6 x", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile(kCal, c.line);
    int values[7] = {0};
    const int result = cal.ReadTSCalDataFile(values);
    EXPECT_EQ(c.values.empty() ? 1 : 0, result) << c.line;
    if (!c.values.empty()) { EXPECT_EQ(c.values, std::vector<int>(values, values + 7)) << c.line; }
  }
  pxtest::RemoveAll(kCal);
  int values[7];
  EXPECT_EQ(1, cal.ReadTSCalDataFile(values));
  // The result file nothing calls: "PASS" first, else failed.
  EXPECT_EQ(1, cal.ReadTSCalResultFile());
  pxtest::WriteFile("/tmp/TSCalResult", "PASS 0.4\n");
  EXPECT_EQ(0, cal.ReadTSCalResultFile());
  pxtest::WriteFile("/tmp/TSCalResult", "USER ABORTED\n");
  EXPECT_EQ(1, cal.ReadTSCalResultFile());
}

// With the flag set (as the menu needs it) nothing is backed up or stored; Home ends the screen.
TEST_F(TollgateTSCal, WithTheFlagSetOnlyTheMovieRuns) {
  gVestrimaCIP = 1;
  const std::vector<int> blank = Record();
  Press(kTollgateHome, 50);
  CTSCal cal(mHandle, &debounce_);
  EXPECT_EQ(0, cal.Activate());
  EXPECT_EQ((std::vector<std::string>{kPlayerApp, "killall saplayer"}), Commands());
  EXPECT_EQ(std::string(kNew) + "\n", pxtest::ReadFile(kCal));  // the movie's own file
  EXPECT_EQ(blank, Record());
  EXPECT_FALSE(pxtest::Exists("/tmp/TSCalResult"));
  // A failing movie moves back a backup an earlier run left.
  pxtest::WriteFile("/flags/pointercal_prev", kOld);
  pxos::factory::SetTool("calibrate.swf", 1);
  pxos::commands::ClearRecorded();
  EXPECT_FALSE(cal.CalibrateTS());
  EXPECT_EQ((std::vector<std::string>{kPlayerApp, kRestore, "setcal"}), Commands());
  EXPECT_EQ(kOld, pxtest::ReadFile(kCal));
}
