// The accelerometer calibration on the virtual clock: sampling on its grid, the spread and
// position checks at their boundaries, offsets, scales and corrected values against python3,
// validation, the stored record, and the keys around a result.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "ProgramKeys.h"
#include "TestScreen.h"
#include "hwtests/motion/AccelCalTest.h"

using namespace Plovix::Tessel;

namespace {
const char kPassBeep[] = "aplay -t raw -f dat -c 1 /PX/Base/Tollgate/rsrc/SineSmall.raw";
const char kFailBeep[] = "aplay -t raw -c 1 /PX/Base/Tollgate/rsrc/SineSmall.raw";

struct Mean {
  int x, y, z;
};

class TollgateAccelCal : public factorytest::TestScreen {
 protected:
  void Start(int family, int bma222, int internal = 0) {
    Board(1, family);
    kFontSize_Medium = 16;
    kFontSize_Large = 20;
    gBMA222 = bma222;
    gFWinternalMode = internal;
    Host::ResetAccelerometer();
  }
  void TearDown() override {
    gBMA222 = 0;
    gFWinternalMode = 0;
    TestScreen::TearDown();
  }
  // 64 samples about a position in counts: a small deterministic ripple (sum -1 per axis)
  // whose spread stays within the non-BMA222 limit.
  static std::vector<tAccelerometerData> Block(Mean m) {
    std::vector<tAccelerometerData> b;
    for (int i = 0; i < 64; ++i) b.push_back({m.x + i % 3 - 1, m.y + (i + 1) % 3 - 1, m.z + (i + 2) % 3 - 1, 0, 0});
    return b;
  }
  static void Queue(const std::vector<Mean>& positions) {
    for (const Mean& m : positions) Host::QueueAccelerometerSamples(Block(m));
  }
  // Up at each time, then Home at each time; the test runs until it ends.
  void Run(const std::vector<uint64_t>& ups, const std::vector<uint64_t>& homes) {
    for (uint64_t t : ups) Press(0x1, t);
    for (uint64_t t : homes) Press(0x10000, t);
    CAccelCalTest test(mHandle, &debounce_);
    EXPECT_EQ("1\n", pxtest::ReadFile("/sys/devices/platform/px2000-aclmtr/raw_only"));
    EXPECT_EQ(0, test.Activate());
    resultShown_ = test.ResultShown();
  }
  // The whole calibration and validation: three keys, the first validation without one, two
  // more keys, then Home on the result.
  void RunThrough() { Run({100, 1100, 2100, 3800, 4800}, {6000}); }
  // The last draw of a result text, or null.
  const Host::FontDraw* LastResult() {
    mDraws = Host::FontDraws();
    const Host::FontDraw* found = nullptr;
    for (const auto& d : mDraws)
      if (d.text == "TEST PASSED" || d.text == "TEST FAILED") found = &d;
    return found;
  }
  std::vector<std::string> Beeps() {
    std::vector<std::string> b;
    for (const auto& l : pxos::commands::Recorded())
      if (l.rfind("aplay", 0) == 0) b.push_back(l == kPassBeep ? "pass" : l == kFailBeep ? "fail" : l);
    return b;
  }
  std::vector<std::string> Saves() {
    std::vector<std::string> s;
    for (const auto& l : pxos::commands::Recorded())
      if (l.rfind("mfgdata", 0) == 0) s.push_back(l);
    return s;
  }
  static std::vector<std::string> TraceLines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& d : Host::CapturedDebug())
      if (d.text.rfind(prefix, 0) == 0) out.push_back(d.text);
    return out;
  }
  bool resultShown_ = false;
  std::vector<Host::FontDraw> mDraws;
};

// The calibration's arithmetic redone in python3 on the samples the test actually polled: the save line, the
// offsets, the scales and each validation position's corrected values.
std::string Oracle(int bma222, int family) {
  std::ostringstream samples;
  for (const auto& d : Host::PolledAccelerometerSamples())
    samples << d.accelX << "," << d.accelY << "," << d.accelZ << ",";
  std::ostringstream py;
  py << "s=[" << samples.str() << "]\n"
     << "G=" << ((bma222 && family != 3) ? "4194304.0" : "1048576.0") << "\n"
     << R"PY(
import math
def i32(v):
    v &= 0xffffffff
    return v - (1 << 32) if v & 0x80000000 else v
def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q
blocks = [s[i * 192:(i + 1) * 192] for i in range(len(s) // 192)]
means = [[i32(sum(b[a::3]) << 10) for a in range(3)] for b in blocks]
cal = {2: means[0], 1: means[1], 0: means[2]}
print("mfgdata set aclcal " + " ".join(str(cal[p][a]) for p in range(3) for a in range(3)) + " 65536")
ox = tdiv(cal[1][0] + cal[2][0], 2); oy = tdiv(cal[0][1] + cal[2][1], 2); oz = tdiv(cal[0][2] + cal[1][2], 2)
print("   or    %9d    %9d    %9d" % (ox, oy, oz))
sx = abs(G / (cal[0][0] - ox)); sy = abs(G / (cal[1][1] - oy)); sz = abs(G / (cal[2][2] - oz))
print("Scale factors%10.6f   %10.6f   %10.6f" % (sx, sy, sz))
for v in means[3:]:
    c = [math.trunc((v[0] - ox) * sx), math.trunc((v[1] - oy) * sy), math.trunc((v[2] - oz) * sz)]
    print("%15.2f %9.2f %9.2f" % (c[0] / 65536.0, c[1] / 65536.0, c[2] / 65536.0))
)PY";
  return factorytest::Python(py.str());
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::string l : lines) {
    while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
    out += l + "\n";
  }
  return out;
}
}  // namespace

// A SLAT board without the BMA222 (16 counts a g), a small bias on every axis: three positions,
// three validations, the record stored; every number as python3 computes it from the samples.
TEST_F(TollgateAccelCal, CalibratesValidatesAndStoresAsThePythonOracleComputes) {
  Start(2, 0);
  const std::vector<Mean> cal = {{1, -1, -16}, {1, -17, 2}, {17, -1, 2}};  // flat, landscape, portrait
  Queue(cal);
  Queue({cal[2], cal[1], cal[0]});  // validation: portrait, landscape, flat
  RunThrough();
  EXPECT_EQ(384u, Host::PolledAccelerometerSamples().size());
  const std::string oracle = Oracle(0, 2);
  std::vector<std::string> mine = Saves();
  ASSERT_EQ(1u, mine.size());
  for (const char* p : {"   or ", "Scale factors"}) mine.push_back(TraceLines(p).at(0));
  for (const auto& l : Host::CapturedDebug())
    if (l.text.size() == 36 && l.text[15] == ' ' && l.text.find('.') == 12)
      mine.push_back(l.text);  // "%15.2lf %9.2lf %9.2lf\n"
  ASSERT_EQ(6u, mine.size());
  EXPECT_EQ(oracle, Joined(mine));
  EXPECT_EQ(oracle.substr(19, oracle.find('\n') - 19), pxos::factory::MfgDataValue("aclcal"));
  EXPECT_EQ((std::vector<std::string>{"pass", "pass", "pass", "pass", "pass"}), Beeps());
  const Host::FontDraw* result = LastResult();
  ASSERT_NE(nullptr, result);
  EXPECT_EQ("TEST PASSED", result->text);
  EXPECT_EQ(0xff00ff00u, result->color);
  EXPECT_EQ(320 / 3, result->x);
  EXPECT_TRUE(resultShown_);
  // The chip's offsets were cleared first, on bus 1 for this family; the raw mode is off again.
  const auto lines = pxos::commands::Recorded();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{"pxd-ctrl set volume 8", "echo 1 > /sys/devices/platform/px2000-aclmtr/raw_only",
                                      "i2c-ctl /dev/i2c-1 wb 0x0B 0x24 0x08", "i2c-ctl /dev/i2c-1 rb 0x0B 0x28 3"}),
            std::vector<std::string>(lines.begin(), lines.begin() + 4));
  EXPECT_EQ("echo 0 > /sys/devices/platform/px2000-aclmtr/raw_only", lines.back());
  EXPECT_EQ("0\n", pxtest::ReadFile("/sys/devices/platform/px2000-aclmtr/raw_only"));
}

// 64 samples 10 ms apart per position; 200 ms of settling before each, except before the first
// validation position, which follows the last calibration position without a key.
TEST_F(TollgateAccelCal, SamplesOnTheGridAndStartsValidationAtOnce) {
  Start(2, 0);
  const std::vector<Mean> cal = {{0, 0, -16}, {0, -16, 0}, {16, 0, 0}};
  Queue(cal);
  Queue({cal[2]});
  Run({100, 1100, 2100}, {5000, 5100});  // no key after the last calibration position
  const auto s = Host::PolledAccelerometerSamples();
  ASSERT_EQ(256u, s.size());
  auto ms = [&](size_t i) { return static_cast<uint64_t>(s[i].time) * 1000 + s[i].timeUSec / 1000; };
  for (size_t block = 0; block < 4; ++block)
    for (size_t i = block * 64 + 1; i < block * 64 + 64; ++i) EXPECT_EQ(10u, ms(i) - ms(i - 1)) << i;
  EXPECT_GE(ms(64) - ms(63), 200u);  // a key, then the settling
  EXPECT_GE(ms(128) - ms(127), 200u);
  EXPECT_LT(ms(192) - ms(191), 30u);  // at once: no key, no settling
  EXPECT_EQ(1u, TraceLines("VALIDATION Transition").size());
}

// One sample s counts below or above the median passes, s + 1 fails: s is 2 counts, 8 with the
// BMA222; the flat position sampled directly.
TEST_F(TollgateAccelCal, SpreadOfExactlyTheLimitPassesOneMoreFails) {
  struct Case {
    int bma222;
    int axis;
    int delta;
    int result;
  } cases[] = {
      {0, 2, -2, 0}, {0, 2, -3, -1}, {0, 0, 2, 0}, {0, 0, 3, -1}, {0, 1, -3, -1},
      {1, 2, -8, 0}, {1, 2, -9, -1}, {1, 0, 8, 0}, {1, 1, 9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bma222 << " axis " << c.axis << " delta " << c.delta);
    Start(2, c.bma222);
    const int g = c.bma222 != 0 ? 64 : 16;
    std::vector<tAccelerometerData> b(64, tAccelerometerData{0, 0, -g, 0, 0});
    int* axis = c.axis == 0 ? &b[17].accelX : c.axis == 1 ? &b[17].accelY : &b[17].accelZ;
    *axis += c.delta;
    Host::QueueAccelerometerSamples(b);
    CAccelCalTest test(mHandle, &debounce_);
    EXPECT_EQ(c.result, test.StartCalStep(gAccCalData));
    EXPECT_EQ(1u, TraceLines("\n\t Acl X readings").size());
    EXPECT_EQ(c.result == 0 ? 0u : 1u, TraceLines("\n\n\t Acl error limit exceeded").size());
    Host::ClearCapturedDebug();
    TearDown();
  }
}

// Each table's boundaries: g - M exactly the low distance, M exactly the high bound, an off-axis
// magnitude exactly its limit pass; one count beyond fails; the main axis's sign per family.
TEST_F(TollgateAccelCal, PositionTablesAtTheirBoundaries) {
  struct Table {
    int family, bma222, g;
    int sign[3];
    int low[3], high[3], other[3];
  } tables[] = {
      {2, 0, 0x100000, {1, -1, -1}, {500695, 500695, 500695}, {1697382, 1697382, 1697382}, {443023, 443023, 443023}},
      {3, 0, 0x100000, {1, -1, -1}, {500695, 500695, 500695}, {1697382, 1697382, 1697382}, {443023, 443023, 443023}},
      {3, 1, 0x100000, {1, -1, -1}, {500695, 500695, 500695}, {1697382, 1697382, 1697382}, {443023, 443023, 443023}},
      {2,
       1,
       0x400000,
       {1, -1, -1},
       {2002780, 2002780, 2002780},
       {6789529, 6789529, 6789529},
       {1772093, 1772093, 1772093}},
      {1, 0, 0x100000, {-1, -1, 1}, {479068, 735313, 368312}, {1669201, 2101739, 1492910}, {379453, 789053, 276561}},
      {1,
       1,
       0x400000,
       {-1, -1, 1},
       {1916272, 2941255, 1473249},
       {6676807, 8406958, 5971640},
       {1517813, 3156213, 1106247}},
  };
  Start(2, 0);
  CAccelCalTest test(mHandle, &debounce_);
  for (const Table& t : tables) {
    gPlatformFamily = t.family;
    gBMA222 = t.bma222;
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(testing::Message() << "family " << t.family << " bma " << t.bma222 << " position " << p);
      auto check = [&](int main, int offAxis, int offValue) {
        int mean[3] = {0, 0, 0};
        mean[p] = t.sign[p] * main;
        if (offAxis >= 0) mean[offAxis] = offValue;
        return test.CheckPosition(p, mean, false);
      };
      EXPECT_TRUE(check(t.g, -1, 0));
      EXPECT_FALSE(check(-t.g, -1, 0)) << "the other sign";
      EXPECT_TRUE(check(t.g - t.low[p], -1, 0));
      EXPECT_FALSE(check(t.g - t.low[p] - 1, -1, 0));
      EXPECT_TRUE(check(t.high[p], -1, 0));
      EXPECT_FALSE(check(t.high[p] + 1, -1, 0));
      for (int a = 0; a < 3; ++a) {
        if (a == p) continue;
        EXPECT_TRUE(check(t.g, a, t.other[a])) << "axis " << a;
        EXPECT_TRUE(check(t.g, a, -t.other[a])) << "axis " << a;
        EXPECT_FALSE(check(t.g, a, t.other[a] + 1)) << "axis " << a;
        EXPECT_FALSE(check(t.g, a, -t.other[a] - 1)) << "axis " << a;
      }
    }
  }
  // A board of family 0 has no table: anything passes but a mode error.
  gPlatformFamily = 0;
  const int nothing[3] = {0, 0, 0};
  EXPECT_TRUE(test.CheckPosition(1, nothing, false));
  EXPECT_FALSE(test.CheckPosition(1, nothing, true));
}

// The mode error reaches the check from the sampling itself: family 0 fails, SLAT does not care.
TEST_F(TollgateAccelCal, ModeErrorFailsOnlyFamilyZero) {
  for (int family : {0, 2}) {
    Start(family, 0);
    Host::FailAccelerometerMode(kInvalidParamErr);
    Host::FailAccelerometerRate(kInvalidParamErr);
    Host::QueueAccelerometerSamples(Block({0, 0, -16}));
    CAccelCalTest test(mHandle, &debounce_);
    EXPECT_EQ(family == 0 ? -1 : 0, test.StartCalStep(gAccCalData)) << family;
    EXPECT_EQ(1u, TraceLines("Error! Unable to Set Accelerometer Mode - 0x10001001").size());
    EXPECT_EQ(1u, TraceLines("Error! Unable to Set Accelerometer Rate - 0x10001001").size());
    Host::ClearCapturedDebug();
    TearDown();
  }
}

// In internal firmware mode a position of the wrong sign is taken and its failed validation
// still passes with the pass beep; the record is stored.
TEST_F(TollgateAccelCal, InternalModeSkipsChecksAndPassesFailedValidation) {
  Start(2, 0, 1);
  const std::vector<Mean> cal = {{0, 0, 16}, {0, -16, 0}, {16, 0, 0}};  // flat upside down
  Queue(cal);
  Queue({cal[2], cal[1], cal[0]});
  RunThrough();
  EXPECT_EQ((std::vector<std::string>{"pass", "pass", "pass", "pass", "pass"}), Beeps());
  ASSERT_NE(nullptr, LastResult());
  EXPECT_EQ("TEST PASSED", LastResult()->text);
  EXPECT_EQ(1u, Saves().size());
  EXPECT_TRUE(TraceLines("Error limit").empty());  // no position check ran
}

// A failed validation position ends with "TEST FAILED" and stores nothing.
TEST_F(TollgateAccelCal, FailedValidationStoresNothing) {
  Start(1, 0);  // ORB: portrait on -X, flat on +Z
  const std::vector<Mean> cal = {{0, 0, 16}, {0, -16, 0}, {-16, 0, 0}};
  Queue(cal);
  Queue({{-16, 0, 0}, {0, -13, 0}});  // landscape reads 3 counts short: beyond the limit
  Run({100, 1100, 2100, 3800}, {5000});
  EXPECT_EQ((std::vector<std::string>{"pass", "pass", "pass", "fail"}), Beeps());
  ASSERT_NE(nullptr, LastResult());
  EXPECT_EQ("TEST FAILED", LastResult()->text);
  EXPECT_EQ(0xffff0000u, LastResult()->color);
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ("", pxos::factory::MfgDataValue("aclcal"));
}

TEST_F(TollgateAccelCal, AnOddProgramFolderStaysOneWord) {
  Start(1, 0);
  InOddFolder();
  const std::vector<Mean> cal = {{0, 0, 16}, {0, -16, 0}, {-16, 0, 0}};
  Queue(cal);
  Queue({{-16, 0, 0}, {0, -13, 0}});
  Run({100, 1100, 2100, 3800}, {5000});
  const std::string sound = OddWord("/rsrc/SineSmall.raw");
  const std::string pass = "aplay -t raw -f dat -c 1 " + sound, fail = "aplay -t raw -c 1 " + sound;
  EXPECT_EQ((std::vector<std::string>{pass, pass, pass, fail}), Beeps());
}

TEST_F(TollgateAccelCal, FailedSaveTurnsTheResultToFailed) {
  Start(2, 0);
  pxos::factory::FailMfgDataSet(1);
  const std::vector<Mean> cal = {{0, 0, -16}, {0, -16, 0}, {16, 0, 0}};
  Queue(cal);
  Queue({cal[2], cal[1], cal[0]});
  RunThrough();
  EXPECT_EQ(1u, Saves().size());
  ASSERT_NE(nullptr, LastResult());
  EXPECT_EQ("TEST FAILED", LastResult()->text);
  EXPECT_EQ(
      1, std::count_if(mDraws.begin(), mDraws.end(), [](const Host::FontDraw& d) { return d.text == "TEST PASSED"; }));
  EXPECT_EQ("", pxos::factory::MfgDataValue("aclcal"));
}

// Home before a result shows "TEST FAILED"; a step key on a result samples nothing more; a
// second Home ends the test. An unsteady position is asked again after the fail beep.
TEST_F(TollgateAccelCal, HomeBeforeResultFailsAndStepKeysStopOnAResult) {
  Start(2, 1);
  std::vector<tAccelerometerData> shaky(64, tAccelerometerData{0, 0, -64, 0, 0});
  shaky[5].accelZ = -80;
  Host::QueueAccelerometerSamples(shaky);
  Queue({{0, 0, -64}});
  Run({100, 1100, 3000}, {2500, 4000});
  EXPECT_EQ((std::vector<std::string>{"fail", "pass"}), Beeps());
  EXPECT_EQ(128u, Host::PolledAccelerometerSamples().size());  // none after the result
  EXPECT_EQ(2, factorytest::Drawn("Hold the unit in FLAT position\n"));
  EXPECT_EQ(1, factorytest::Drawn("Hold the unit in LANDSCAPE position\n"));
  ASSERT_NE(nullptr, LastResult());
  EXPECT_EQ("TEST FAILED", LastResult()->text);
  EXPECT_EQ(2u, TraceLines("### Terminating Accelerometer Test").size());
  EXPECT_TRUE(Saves().empty());
}

// A ZUK board with the BMA222 reads 0x100000 a g, as its tables say: it calibrates and passes.
TEST_F(TollgateAccelCal, ZukWithBma222Passes) {
  Start(3, 1);
  const std::vector<Mean> cal = {{0, 1, -16}, {1, -16, 0}, {16, 0, 1}};
  Queue(cal);
  Queue({cal[2], cal[1], cal[0]});
  RunThrough();
  ASSERT_NE(nullptr, LastResult());
  EXPECT_EQ("TEST PASSED", LastResult()->text);
  const std::string oracle = Oracle(1, 3);
  EXPECT_EQ(oracle.substr(0, oracle.find('\n')), Saves().at(0));
  EXPECT_NE(std::string::npos, oracle.find(TraceLines("Scale factors").at(0)));
  EXPECT_EQ("i2c-ctl /dev/i2c-1 wb 0x08 0x36 0x80", pxos::commands::Recorded().at(2));
}

// Positions without gravity on a main axis give no scale: the step fails with the fail beep
// and the portrait is asked again, nothing converted from an infinity.
TEST_F(TollgateAccelCal, NoScaleFailsTheLastStep) {
  Start(2, 0, 1);  // internal mode lets the implausible portrait through its check
  Queue({{0, 0, -16}, {0, -16, 0}, {0, 0, 0}, {16, 0, 0}});
  Queue({{16, 0, 0}});
  Run({100, 1100, 2100, 3100}, {4800, 4900});
  EXPECT_EQ((std::vector<std::string>{"pass", "pass", "fail", "pass"}), Beeps());
  EXPECT_EQ(2, factorytest::Drawn("Hold the unit in PORTRAIT position\n"));
  EXPECT_EQ(1u, TraceLines("VALIDATION Transition").size());
}
