// The backlight calibration's result file and its store: the fixture's verdicts, the level
// conversion for the manufacturing-data tool, and the probe that leaves the brightness file alone.
#include <gtest/gtest.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "hwtests/touch/BacklightCal.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"

namespace {
const char kResult[] = "/tmp/BLCalResult";
const char kBrightness[] = "/sys/class/backlight/px2000-pwm-bl/brightness";

class TollgateBacklightStore : public ::testing::Test {
 protected:
  void SetUp() override {
    factorytest::LayProgram();
    pxos::factory::InstallFactoryTools();
  }
  Cdebounce debounce_;
  CBacklightCal mCal{nullptr, &debounce_};
};
}  // namespace

TEST_F(TollgateBacklightStore, ResultFileVerdicts) {
  pxtest::RemoveAll(kResult);
  EXPECT_EQ(2, mCal.GetBLCalResult());  // missing
  const struct {
    const char* content;
    int verdict;
  } cases[] = {{"", 3}, {"\n", 3}, {"PASSED\n", 0}, {"PASS", 0}, {"FAIL: lamp\n", 1}, {"pass\n", 3}, {"BUSY\n", 3}};
  for (const auto& c : cases) {
    pxtest::WriteFile(kResult, c.content);
    EXPECT_EQ(c.verdict, mCal.GetBLCalResult()) << c.content;
  }
}

TEST_F(TollgateBacklightStore, LevelsBecomeSignedBytesAndTheProbeKeepsTheFile) {
  const struct {
    int level;
    const char* stored;
  } cases[] = {{0, "-128"}, {511, "127"}, {300, "22"}, {1, "-128"}, {257, "0"}};
  for (const auto& c : cases) {
    pxtest::WriteFile(kBrightness, "300\n");
    pxos::commands::ClearRecorded();
    EXPECT_EQ(0, mCal.WriteBLCalDataToNor(c.level));
    EXPECT_EQ((std::vector<std::string>{"mfgdata set bl " + std::string(c.stored), "pxd"}), pxos::commands::Recorded());
    EXPECT_EQ(c.stored, pxos::factory::MfgDataValue("bl"));
    EXPECT_EQ("300\n", pxtest::ReadFile(kBrightness));  // opened for writing, never truncated
  }
  // Without the file (an old kernel) the level is stored as it is.
  pxtest::RemoveAll(kBrightness);
  EXPECT_EQ(0, mCal.WriteBLCalDataToNor(300));
  EXPECT_EQ("300", pxos::factory::MfgDataValue("bl"));
  EXPECT_FALSE(pxtest::Exists(kBrightness));
  // A store the tool refuses is reported.
  pxos::factory::FailMfgDataSet(1);
  EXPECT_EQ(1, mCal.WriteBLCalDataToNor(10));
}

TEST_F(TollgateBacklightStore, BrightnessFileReadsWithinRange) {
  const struct {
    const char* content;
    int result;
    int level;
  } cases[] = {{"0\n", 0, 0}, {"511\n", 0, 511}, {"512\n", 1, 512}, {"-1\n", 1, -1}, {"", 1, -7}};
  for (const auto& c : cases) {
    pxtest::WriteFile(kBrightness, c.content);
    int level = -7;
    EXPECT_EQ(c.result, mCal.ReadBLCalData(level)) << c.content;
    EXPECT_EQ(c.level, level) << c.content;
  }
  pxtest::RemoveAll(kBrightness);
  int level = 0;
  EXPECT_EQ(1, mCal.ReadBLCalData(level));
}
