// The optical touch controller test against the emulated controller: the frame
// reader's limits and time-out, the panel by firmware, the open/short masks per
// panel, the report line, the CSV logs read back with python3's csv module, the
// record numbers, and the controller handed back.
#include "TestScreen.h"

#include <sstream>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "hwtests/touch/OpticalTouchTest.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/I2cDevices.h"
#include "pxos/host/OpticalController.h"

using namespace Plovix::Tessel;
using pxos::i2c::OpticalController;

namespace {
const char kSeq[] = "/PX/Base/Tollgate/opticalseqnum";
const char kLog[] = "/var/OpticalLog.csv";
const char kOpenShortLog[] = "/var/OpticalOpenShortLog.csv";
const unsigned long kUp = 0x1, kDown = 0x2, kRight = 0x4, kLeft = 0x8;

class TollgateOpticalTouch : public factorytest::TestScreen {
 protected:
  void Controller(int major) {
    Board(3, 3, 3);
    pxtest::MakeDirs("/var");
    mController = pxos::i2c::AttachOpticalController(major);
    mController->SetFirmware(major, 2, 3, 7);
  }
  // The test from activation to Home at `home` ms, with keys at their times.
  void Run(std::vector<std::pair<unsigned long, uint64_t>> keys, uint64_t home) {
    for (const auto& k : keys) Press(k.first, k.second);
    Press(kTollgateHome, home);
    COpticalTouchTest test(mHandle, &debounce_);
    EXPECT_EQ(0, test.Activate());
  }
  std::vector<std::string> Reports() {
    std::vector<std::string> lines;
    for (const std::string& l : pxos::commands::Recorded())
      if (l.find("foot4i.sh") != std::string::npos) lines.push_back(l);
    return lines;
  }
  // The rows of a CSV log as python3's csv module reads them: the cell count of
  // each row.
  std::string CsvShape(const char* path) {
    return factorytest::Python("import csv\nrows = list(csv.reader(open('" + pxtest::Host(path) +
                               "', newline='')))\nprint(' '.join(str(len(r)) for r in rows))\n"
                               "print(rows[0][0], rows[0][-1], rows[-1][0])\n");
  }
  std::shared_ptr<OpticalController> mController;
};
}  // namespace

TEST_F(TollgateOpticalTouch, FirmwarePicksThePanelAndTheReport) {
  for (int major : {3, 4}) {
    SCOPED_TRACE(major);
    Controller(major);
    Run({}, 1500);
    const bool px = major == 4;
    EXPECT_EQ(major, gOptFWMajor);
    EXPECT_EQ(7, gOptFWRev);
    EXPECT_EQ(px ? 1 : 0, gfPX_TP);
    EXPECT_EQ(px ? 16 : 17, gnLED_X);
    EXPECT_EQ(px ? 10 : 9, gnLED_Y);
    EXPECT_EQ(px ? 17 : 18, gnPD_X);
    EXPECT_EQ(px ? 11 : 10, gnPD_Y);
    // One measurement on entry: one report, both axes' levels (52 values), the
    // folder's trailing slash doubled.
    std::ostringstream expected;
    expected << "/PX/Base/Tollgate//foot4i.sh " << (px ? "PX" : "nonPX") << " 1000 " << major << ".7";
    int n = 0;
    for (int axis = 0; axis < 2; ++axis)
      for (int led = 0; led < mController->LEDs(axis); ++led)
        for (int level : {led % 16, (led + axis + 1) % 16})
          expected << (n == 0 ? " " : n % 5 == 0 ? "  " : " ") << level, ++n;
    EXPECT_EQ(52, n);
    EXPECT_EQ(std::vector<std::string>{expected.str()}, Reports());
    // Home gave the controller back to its driver.
    EXPECT_TRUE(pxos::factory::ModuleLoaded("optical_ts"));
    EXPECT_FALSE(pxtest::Exists("/sys/devices/virtual/gpio/gpio2130"));
    EXPECT_EQ(1, pxos::device::FramebufferBlank("/dev/fb0"));
    EXPECT_FALSE(pxtest::Exists(kLog));  // nothing saved without Up
    TearDown();
  }
}

TEST_F(TollgateOpticalTouch, FrameReaderLimitsIdsAndTimeOut) {
  Controller(4);
  COpticalTouchTest test(mHandle, &debounce_);
  EXPECT_EQ(0, test.ReadI2CResponse(false, 7));  // the power-up frame
  EXPECT_EQ(1, test.ReadI2CResponse(false, 7));  // nothing pending, not waiting
  mController->QueueFrame(0xEE, 0, {});
  EXPECT_EQ(-5, test.ReadI2CResponse(true, 0x30));
  mController->QueueFrame(0xEE, 201, std::vector<uint8_t>(201, 0x30));
  EXPECT_EQ(-5, test.ReadI2CResponse(true, 0x30));
  std::vector<uint8_t> longest(200, 0x01);
  longest[0] = 0x30;
  mController->QueueFrame(0xEE, 200, longest);
  EXPECT_EQ(0, test.ReadI2CResponse(true, 0x30));
  EXPECT_EQ(std::string("0x30"), pxtest::ReadFile("/tmp/I2C_FrameBody").substr(0, 4));
  // Another id and a bad signature are skipped until the awaited id.
  mController->QueueFrame(0xEE, 2, {0x55, 0x00});
  mController->QueueFrame(0x12, 1, {});
  mController->QueueFrame(0xEE, 1, {0x30});
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, test.ReadI2CResponse(true, 0x30));
  const std::string trace = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos, trace.find("i2c response 0x55 does not match the cmdId we are "
                                          "looking for: 0x30"));
  EXPECT_NE(std::string::npos, trace.find("Error! i2c response signature error 0x12"));
  // A silent controller: 2000 ms of the virtual clock, then the time-out.
  mController->SetSilent(true);
  const unsigned long start = Now();
  EXPECT_EQ(-1, test.ReadI2CResponse(true, 0x30));
  const unsigned long spent = Now() - start;
  EXPECT_GE(spent, 2001u);
  EXPECT_LE(spent, 2002u);
}

TEST_F(TollgateOpticalTouch, OpenShortMasksByPanel) {
  const struct {
    int major;
    std::vector<int> x, y;  // bits set in each axis' field
    OpticalMasks mx, my;
    int failed;
  } cases[] = {
      // 17 photodiodes and 16 LEDs on X: fields at 0, 17, 34, 50; Y 11 and 10:
      // 0, 11, 22, 32.
      {4, {0, 17, 34, 50, 65}, {}, {1, 1, 0x8001, 1}, {0, 0, 0, 0}, 1},
      {4, {}, {0, 11, 22, 32, 10}, {0, 0, 0, 0}, {0x401, 1, 1, 1}, 1},
      // 18 and 17 on X: 0, 18, 36, 53; Y 10 and 9: 0, 10, 20, 29.
      {3, {0, 18, 36, 53, 69}, {}, {1, 1, 0x10001, 1}, {0, 0, 0, 0}, 1},
      {3, {}, {9, 10, 28, 37}, {0, 0, 0, 0}, {0x200, 1, 0x100, 0x100}, 1},
      // Open Y LEDs 8 and 9 of the 10-LED panel (bits 40 and 41, past the bytes
      // checked) fail too.
      {4, {}, {40, 41}, {0, 0, 0, 0}, {0, 0, 0x300, 0}, 1},
      {4, {}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    Controller(c.major);
    mController->SetOpenShortBits(0, c.x);
    mController->SetOpenShortBits(1, c.y);
    COpticalTouchTest test(mHandle, &debounce_);
    ASSERT_EQ(0, test.ReadI2CResponse(false, 7));
    ASSERT_EQ(0, test.StartTouch());
    ASSERT_EQ(0, test.QueryOpenShort());
    const OpticalMasks* got[2] = {&test.MasksX(), &test.MasksY()};
    const OpticalMasks* want[2] = {&c.mx, &c.my};
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_EQ(want[axis]->pdOpen, got[axis]->pdOpen) << c.major << " axis " << axis;
      EXPECT_EQ(want[axis]->pdShort, got[axis]->pdShort) << c.major << " axis " << axis;
      EXPECT_EQ(want[axis]->ledOpen, got[axis]->ledOpen) << c.major << " axis " << axis;
      EXPECT_EQ(want[axis]->ledShort, got[axis]->ledShort) << c.major << " axis " << axis;
    }
    EXPECT_EQ(c.failed, test.OpenShortFailed()) << c.major;
    TearDown();
  }
}

TEST_F(TollgateOpticalTouch, UpSavesOnceAndTheLogsReadBackAsCsv) {
  for (int major : {4, 3}) {
    SCOPED_TRACE(major);
    Controller(major);
    pxtest::RemoveAll(kLog);
    pxtest::RemoveAll(kOpenShortLog);
    pxtest::RemoveAll(kSeq);
    mController->SetOpenShortBits(0, {0});
    // Up twice saves record 1000 once; Down measures again; Up saves 1001.
    Run({{kUp, 1000}, {kUp, 1100}, {kDown, 1200}, {kUp, 2500}}, 2700);
    EXPECT_EQ("1002\n", pxtest::ReadFile(kSeq));
    EXPECT_EQ("109 109 109\nseq# " + std::string(major == 4 ? "ysp10" : "ysp9") + " 1001\n", CsvShape(kOpenShortLog));
    EXPECT_EQ("106 106 106\nseq# " + std::string(major == 4 ? "yp9b" : "yp8b") + " 1001\n", CsvShape(kLog));
    // The open/short row: X LED open bits first, X photodiode 0 open after all
    // LED columns.
    const std::string row = pxtest::ReadFile(kOpenShortLog).substr(pxtest::ReadFile(kOpenShortLog).find("\n1000,") + 1);
    const int xop0 = 1 + 2 * mController->LEDs(0) + 2 * mController->LEDs(1);
    std::vector<std::string> cells;
    std::istringstream in(row.substr(0, row.find('\n')));
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(109u, cells.size());
    EXPECT_EQ("1", cells[xop0]);
    EXPECT_EQ("1", pxtest::ReadFile(kLog).substr(pxtest::ReadFile(kLog).find("\n1000,") + 6,
                                                 1));  // open/short failed
    EXPECT_EQ(2u, Reports().size());
    TearDown();
  }
}

TEST_F(TollgateOpticalTouch, RecordNumbersAndExistingLogs) {
  Controller(4);
  pxtest::WriteFile(kSeq, "42\n");
  // A log of another kind, its first line long and without blanks: kept,
  // appended to.
  const std::string foreign = "\"SEQ\"" + std::string(900, 'x') + "\n";
  pxtest::WriteFile(kLog, foreign);
  Run({{kUp, 1000}}, 1200);
  EXPECT_EQ("43\n", pxtest::ReadFile(kSeq));
  EXPECT_EQ(0u, pxtest::ReadFile(kLog).find(foreign));
  EXPECT_NE(std::string::npos, pxtest::ReadFile(kLog).find("\n42,0,"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Error! Bad Optical log file!!!!"));
  // An unreadable number restarts at 1000.
  TearDown();
  Controller(4);
  pxtest::WriteFile(kSeq, "none\n");
  pxtest::RemoveAll(kLog);
  Run({{kUp, 1000}}, 1200);
  EXPECT_EQ("1001\n", pxtest::ReadFile(kSeq));
}

TEST_F(TollgateOpticalTouch, RightRepeatsTheReportUntilLeft) {
  Controller(4);
  Run({{kRight, 1000}, {kLeft, 2000}}, 3000);
  const size_t reports = Reports().size();
  EXPECT_GE(reports, 3u);  // the entry's, then one per level read until Left
  EXPECT_LE(reports, 12u);
}

// Without a status the test ends at once, and the touch hardware is its
// driver's again.
TEST_F(TollgateOpticalTouch, FailedStatusReadHandsTheControllerBack) {
  Controller(4);
  mController->SetSilent(true);
  COpticalTouchTest test(mHandle, &debounce_);
  EXPECT_EQ(0, test.Activate());
  EXPECT_TRUE(pxos::factory::ModuleLoaded("optical_ts"));
  EXPECT_FALSE(pxtest::Exists("/sys/devices/virtual/gpio/gpio2130"));
  EXPECT_TRUE(Reports().empty());
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Error! Can't open Optical Status record"));
}
