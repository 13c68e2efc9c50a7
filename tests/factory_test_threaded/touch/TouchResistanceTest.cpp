// The touch resistance test on readings its sysfs files give over the virtual clock: the valid
// range, the first slot a reading beats, the resistances against the limits, a spread equal to
// the touch constant, no limits at all, and Home during sampling.
#include "TestScreen.h"

#include <cmath>

#include "hwtests/touch/TouchResistance.h"

using namespace Plovix::Tessel;

namespace {
const char kX[] = "/sys/devices/platform/px2000-touchscreen/touch_x";
const char kY[] = "/sys/devices/platform/px2000-touchscreen/touch_y";
const char kLimits[] =
    "_TR_maxX=\"900\";\n_TR_minX=\"700\";\n_TR_maxY=\"500\";\n_TR_minY=\"300\";\n_TR_touchX=\"1000\";\n"
    "_TR_touchY=\"900\";\n_TR_sresX=\"100\";\n_TR_sresY=\"50\";\n";

class TollgateTouchResistance : public factorytest::TestScreen {
 protected:
  void Readings(const std::string& x, const std::string& y) {
    pxtest::WriteFile(kX, x + "\n");
    pxtest::WriteFile(kY, y + "\n");
  }
  // The stylus rests at the low readings, moves to the high ones at 1 s, and Home comes at `home`.
  void Run(uint64_t home) {
    Readings("100", "200");
    pxos::factory::WriteFileAt(kX, "900\n", 1000);
    pxos::factory::WriteFileAt(kY, "800\n", 1000);
    Press(kTollgateHome, home);
    CTouchResistance test(mHandle, &debounce_);
    EXPECT_EQ(0, test.Activate());
    mStats = test.Stats();
  }
  bool Drew(const std::string& text, unsigned long color) {
    for (const auto& d : Host::FontDraws())
      if (d.text == text && d.color == color) return true;
    return false;
  }
  CTouchResistance::Statistics mStats = {};
};
}  // namespace

TEST_F(TollgateTouchResistance, ValidRangeAndTheFirstSlotEachReadingBeats) {
  Board(1, 1);
  Readings("500", "500");
  CTouchResistance test(mHandle, &debounce_);
  ASSERT_FALSE(test.StartTouch());
  const struct {
    const char* x;
    int countX;
  } readings[] = {{"16", 0}, {"1000", 0}, {"17", 1}, {"999", 2}, {"abc", 2}, {"-5", 2}, {"600", 3}, {"550", 4}};
  for (const auto& r : readings) {
    Readings(r.x, "0");
    test.CheckTouch();
    EXPECT_EQ(r.countX, test.Stats().countX) << r.x;
  }
  EXPECT_EQ(0, test.Stats().countY);
  const auto& s = test.Stats();
  // Maxima: 17 into slot 0, 999 beats it there, 600 and 550 take the next slots still at 0.
  EXPECT_EQ((std::vector<int>{999, 600, 550, 0, 0, 0, 0, 0, 0, 0}), std::vector<int>(s.maxX, s.maxX + 10));
  // Minima: 17 into slot 0; 999 into slot 1, which 600 and then 550 beat in turn.
  EXPECT_EQ((std::vector<int>{17, 550, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}),
            std::vector<int>(s.minX, s.minX + 10));
  Readings("300", "400");  // both axes
  test.CheckTouch();
  EXPECT_EQ(5, test.Stats().countX);
  EXPECT_EQ(1, test.Stats().countY);
}

TEST_F(TollgateTouchResistance, ResistancesAgainstTheLimits) {
  const struct {
    const char* config;
    bool pass;
    float x, y;  // NaN: not checked
  } cases[] = {
      // Spread 800: X = 200 * 800 / 200 = 800; Y spread 600: 100 * 600 / 300 = 200 (below 300).
      {kLimits, false, 800.0f, 200.0f},
      {"_TR_maxX=\"900\";\n_TR_minX=\"700\";\n_TR_maxY=\"500\";\n_TR_minY=\"100\";\n_TR_touchX=\"1000\";\n"
       "_TR_touchY=\"900\";\n_TR_sresX=\"100\";\n_TR_sresY=\"50\";\n",
       true, 800.0f, 200.0f},
      // A spread equal to the touch constant: infinite, failed.
      {"_TR_maxX=\"900\";\n_TR_minX=\"700\";\n_TR_maxY=\"500\";\n_TR_minY=\"100\";\n_TR_touchX=\"800\";\n"
       "_TR_touchY=\"900\";\n_TR_sresX=\"100\";\n_TR_sresY=\"50\";\n",
       false, INFINITY, 200.0f},
      // Nothing configured: every constant and limit 0, and every panel passes.
      {"", true, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    Board(1, 1, 0, c.config);
    Run(20000);
    EXPECT_GT(mStats.countX, 200);
    EXPECT_EQ(900, mStats.avgMaxX);
    EXPECT_EQ(100, mStats.avgMinX);
    EXPECT_EQ(800, mStats.avgMaxY);
    EXPECT_EQ(200, mStats.avgMinY);
    EXPECT_FLOAT_EQ(c.x, mStats.resistanceX) << c.config;
    EXPECT_FLOAT_EQ(c.y, mStats.resistanceY) << c.config;
    EXPECT_TRUE(Drew(c.pass ? "      TEST PASSED" : "      TEST FAILED", c.pass ? 0xFF00FF00 : 0xFFFF0000)) << c.config;
    EXPECT_TRUE(Drew("Press <Home> to return to PREVIOUS MENU", 0xFF44CC00));
    TearDown();
  }
  // The driver's window was set on the way in.
  EXPECT_EQ("930\n", pxtest::ReadFile("/sys/devices/platform/px2000-touchscreen/max_y"));
}

TEST_F(TollgateTouchResistance, HomeDuringSamplingEndsWithoutAResult) {
  Board(1, 1, 0, kLimits);
  Run(300);
  EXPECT_LT(mStats.countX, 20);
  EXPECT_FALSE(Drew("      TEST PASSED", 0xFF00FF00));
  EXPECT_FALSE(Drew("      TEST FAILED", 0xFFFF0000));
  EXPECT_TRUE(Drew("Run the stylus along the borders continuosly", 0xFFFFFFFF));
}

TEST_F(TollgateTouchResistance, MissingReadingFileEndsAtOnce) {
  Board(1, 1, 0, kLimits);
  pxtest::RemoveAll(kY);
  pxtest::WriteFile(kX, "500\n");
  CTouchResistance test(mHandle, &debounce_);
  EXPECT_EQ(0, test.Activate());  // no Home needed
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Error! Unable to open Touch screen y file"));
}
