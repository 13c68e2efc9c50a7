// The accelerometer test on the event thread and the virtual clock: the stored record into
// the chip's offset registers per chip and bus, the records it refuses, the orientation screens.
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "TestScreen.h"
#include "hwtests/motion/AccelChip.h"
#include "hwtests/motion/AccelTest.h"
#include "pxos/host/I2cDevices.h"

using namespace Plovix::Tessel;

namespace {
const char kBeep[] = "aplay -t raw -c 1 /PX/Base/Tollgate/rsrc/SineSmall.raw";

class TollgateAccelTest : public factorytest::TestScreen {
 protected:
  void Start(int family, int bma222) {
    Board(1, family);
    kFontSize_Large = 20;
    gBMA222 = bma222;
    Host::ResetAccelerometer();
  }
  void TearDown() override {
    gBMA222 = 0;
    TestScreen::TearDown();
  }
  // Runs the test with this record in the store ("" for none) and Home at `homeAt`.
  void Run(const std::string& record, uint64_t homeAt = 1000) {
    if (!record.empty()) pxos::factory::SetMfgDataValue("aclcal", record);
    Press(0x10000, homeAt);
    {
      CAccelTest test(mHandle, &debounce_);
      EXPECT_EQ(0, test.Activate());
      mEndedAt = Now();
    }
  }
  static std::vector<std::string> I2c() {
    std::vector<std::string> lines;
    for (const auto& l : pxos::commands::Recorded())
      if (l.rfind("i2c-ctl", 0) == 0) lines.push_back(l);
    return lines;
  }
  uint64_t mEndedAt = 0;
};

// Means whose offsets are x, y, z: each axis's two gravity-free positions hold it.
std::string Record(int x, int y, int z, const char* signature = "65536") {
  char text[256];
  snprintf(text, sizeof(text), "1048576 %d %d %d -1048576 %d %d %d -1048576 %s", y, z, x, z, x, y, signature);
  return text;
}
}  // namespace

// Offsets -2^20 and 0 on the BMA222 (0x20, 0x00), 0 and 2^20 on the other chip (0x02, 0x42),
// the bus per family, every line in its order, the registers the chip ends with.
TEST_F(TollgateAccelTest, WritesTheOffsetBytesPerChipAndBus) {
  struct Case {
    int family;
    int bma222;
    int x, y, z;
    std::vector<std::string> lines;
  } cases[] = {
      {2,
       1,
       -1048576,
       0,
       0,
       {"i2c-ctl /dev/i2c-1 wb 0x08 0x38 0x20", "i2c-ctl /dev/i2c-1 wb 0x08 0x3B 0x20",
        "i2c-ctl /dev/i2c-1 wb 0x08 0x39 0x00", "i2c-ctl /dev/i2c-1 wb 0x08 0x3C 0x00",
        "i2c-ctl /dev/i2c-1 wb 0x08 0x3A 0x00", "i2c-ctl /dev/i2c-1 wb 0x08 0x3D 0x00",
        "i2c-ctl /dev/i2c-1 rb 0x08 0x38 8", "i2c-ctl /dev/i2c-1 wb 0x08 0x36 0x80",
        "i2c-ctl /dev/i2c-1 rb 0x08 0x38 6"}},
      {1,
       0,
       0,
       1048576,
       0,
       {"i2c-ctl /dev/i2c-0 wb 0x0B 0x26 0x80", "i2c-ctl /dev/i2c-0 wb 0x0B 0x28 0x02",
        "i2c-ctl /dev/i2c-0 wb 0x0B 0x2A 0x42", "i2c-ctl /dev/i2c-0 wb 0x0B 0x2C 0x02",
        "i2c-ctl /dev/i2c-0 rb 0x0B 0x26 8", "i2c-ctl /dev/i2c-0 wb 0x0B 0x24 0x08",
        "i2c-ctl /dev/i2c-0 rb 0x0B 0x28 3"}},
      {3,
       0,
       0,
       0,
       1048576,
       {"i2c-ctl /dev/i2c-1 wb 0x0B 0x26 0x80", "i2c-ctl /dev/i2c-1 wb 0x0B 0x28 0x02",
        "i2c-ctl /dev/i2c-1 wb 0x0B 0x2A 0x02", "i2c-ctl /dev/i2c-1 wb 0x0B 0x2C 0x42",
        "i2c-ctl /dev/i2c-1 rb 0x0B 0x26 8", "i2c-ctl /dev/i2c-1 wb 0x0B 0x24 0x08",
        "i2c-ctl /dev/i2c-1 rb 0x0B 0x28 3"}},
      {0,
       1,
       0,
       0,
       -1048576,
       {"i2c-ctl /dev/i2c-0 wb 0x08 0x38 0x00", "i2c-ctl /dev/i2c-0 wb 0x08 0x3B 0x00",
        "i2c-ctl /dev/i2c-0 wb 0x08 0x39 0x00", "i2c-ctl /dev/i2c-0 wb 0x08 0x3C 0x00",
        "i2c-ctl /dev/i2c-0 wb 0x08 0x3A 0x20", "i2c-ctl /dev/i2c-0 wb 0x08 0x3D 0x20",
        "i2c-ctl /dev/i2c-0 rb 0x08 0x38 8", "i2c-ctl /dev/i2c-0 wb 0x08 0x36 0x80",
        "i2c-ctl /dev/i2c-0 rb 0x08 0x38 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " bma " << c.bma222);
    Start(c.family, c.bma222);
    Run(Record(c.x, c.y, c.z));
    EXPECT_EQ(c.lines, I2c());
    const int bus = c.family == 2 || c.family == 3 ? 1 : 0;
    if (c.bma222 != 0) {
      EXPECT_EQ(c.z != 0 ? 0x20 : 0x00, pxos::i2c::Register(bus, 0x08, 0x3D));
      EXPECT_EQ(0x80, pxos::i2c::Register(bus, 0x08, 0x36));  // the reset when it ended
    } else {
      EXPECT_EQ(c.y != 0 ? 0x42 : 0x02, pxos::i2c::Register(bus, 0x0B, 0x2A));
      EXPECT_EQ(0x08, pxos::i2c::Register(bus, 0x0B, 0x24));
    }
    EXPECT_EQ("pxd-ctrl set volume 0", pxos::commands::Recorded().back());  // muted as it goes
    TearDown();
  }
}

// The byte formulas against python3 over offsets of both signs, odd values and the rounding
// edges of the 16348 constant.
TEST_F(TollgateAccelTest, OffsetBytesMatchPython) {
  const double offsets[] = {0,         -1,         1,        -16347,       -16348,        -16349,  -16383,
                            -16384,    -32768,     -49116,   -49117,       16383,         16384,   16385,
                            -1048576,  1048576,    -1048577, 2147483647.0, -2147483648.0, -3.5,    3.5,
                            123456.75, -987654.25, 65535,    -65536,       8191,          4194303, -4194304};
  std::string list, mine;
  for (double o : offsets) {
    char v[64];
    snprintf(v, sizeof(v), "%.2f,", o);
    list += v;
    snprintf(v, sizeof(v), "%d %d\n", accelchip::Bma222Byte(o), accelchip::OtherChipByte(o));
    mine += v;
  }
  const std::string py =
      "import math\nfor o in [" + list +
      "]:\n    t = math.trunc(o)\n    print((((-t) + 16348) >> 15) & 0xFF, ((t >> 14) + 2) & 0xFF)\n";
  EXPECT_EQ(factorytest::Python(py), mine);
}

// Records it refuses beep at once and end the test without a key; nothing reaches the chip
// but the offset reset. "65536" is the signature; a token that is no number ends the record.
TEST_F(TollgateAccelTest, RefusedRecordsBeepAndEndAtOnce) {
  const std::string nine = "1 2 3 4 5 6 7 8 9";
  const std::string cases[] = {nine,
                               nine + " 65537",
                               nine + " 65536.5",
                               "1 2 3 4 five 6 7 8 9 65536",
                               "1 2 3 4 5 6 7 8 nan 65536",
                               "1 2 3 4 5 6 7 8 1e300 65536",
                               "1 2 3 4 5 6 7 8 9 inf",
                               ""};
  for (const std::string& record : cases) {
    SCOPED_TRACE(record);
    Start(2, 1);
    Run(record, 60000);
    EXPECT_LT(mEndedAt, 1000u);  // not waiting for Home
    EXPECT_EQ((std::vector<std::string>{"i2c-ctl /dev/i2c-1 wb 0x08 0x36 0x80", "i2c-ctl /dev/i2c-1 rb 0x08 0x38 6"}),
              I2c());
    const auto lines = pxos::commands::Recorded();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("mfgdata get aclcal > /tmp/aclcal", lines[0]);
    EXPECT_EQ("pxd-ctrl set volume 8", lines[1]);
    EXPECT_EQ(kBeep, lines[2]);
    TearDown();
  }
  Start(2, 0);
  Run("1 2 3 4 5 6 7 8 9 65536.0 extra words", 500);
  EXPECT_EQ(7u, I2c().size());
}

TEST_F(TollgateAccelTest, AnOddProgramFolderStaysOneWord) {
  Start(2, 1);
  InOddFolder();
  Run("1 2 3 4 5 6 7 8 9", 60000);
  const auto lines = pxos::commands::Recorded();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("aplay -t raw -c 1 " + OddWord("/rsrc/SineSmall.raw"), lines[2]);
}

// Each orientation's label and instruction as the event thread draws them: rotation, place and
// colour; another value draws nothing; after Deactivate no orientation draws.
TEST_F(TollgateAccelTest, OrientationScreensFromTheEventThread) {
  Start(2, 0);
  Host::InjectOrientation(1, Host::AtMSecs(300));
  Host::InjectOrientation(2, Host::AtMSecs(400));
  Host::InjectOrientation(3, Host::AtMSecs(500));
  Host::InjectOrientation(7, Host::AtMSecs(600));
  Host::InjectOrientation(0, Host::AtMSecs(700));
  Host::InjectOrientation(1, Host::AtMSecs(2000));  // after the test ended
  Run(Record(0, 0, 0), 1000);
  struct Expect {
    const char* label;
    unsigned rotation;
    unsigned long color;
    int lx, ly, ix, iy;
  } expect[] = {
      {"LANDSCAPE VIEW\n", 0, 0xffffffff, 0, 0, 0, 45},  // at activation: orientation 0
      {"PORTRAIT VIEW\n", 1, 0xffffff00, 320, 0, 275, 0},
      {"LANDSCAPE UPSIDE DOWN VIEW\n", 2, 0xff0000ff, 320, 240, 320, 195},
      {"PORTRAIT UPSIDE DOWN VIEW\n", 3, 0xffff0000, 0, 240, 45, 240},
      {"LANDSCAPE VIEW\n", 0, 0xffffffff, 0, 0, 0, 45},
  };
  const auto draws = Host::FontDraws();
  ASSERT_EQ(10u, draws.size());
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expect[i].label);
    const auto& label = draws[2 * i];
    const auto& text = draws[2 * i + 1];
    EXPECT_EQ(expect[i].label, label.text);
    EXPECT_EQ(expect[i].rotation, label.rotation);
    EXPECT_EQ(expect[i].color, label.color);
    EXPECT_EQ(expect[i].lx, label.x);
    EXPECT_EQ(expect[i].ly, label.y);
    EXPECT_EQ("Rotate Left or Right for other\norientations\n\nPress Home to Exit", text.text);
    EXPECT_EQ(expect[i].rotation, text.rotation);
    EXPECT_EQ(0xff44cc00u, text.color);
    EXPECT_EQ(expect[i].ix, text.x);
    EXPECT_EQ(expect[i].iy, text.y);
    EXPECT_EQ(20, label.size);
  }
  EXPECT_EQ((std::vector<tAccelerometerMode>{3}), Host::AccelerometerModeCalls());
  EXPECT_EQ(0xff000000u, PixelAt(5, 5));  // the black screen Deactivate left
}
