// The GPIO and cartridge test on the event thread and the virtual clock: the validation with
// its result files, the hwqa repetition, the menu per board, and the LED and motor pins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/DisplayControl.h"
#include "TestScreen.h"
#include "gpio/GPIOUtil.h"
#include "hwtests/board/GPIOCart.h"
#include "pxgpio/host/GpioSimControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;
using pxos::commands::ExitStatus;
namespace sim = pxgpio::sim;

namespace {
// Script installs its fake under this path, so each run of the validation goes through that fake
// and adds one to mRuns.
const char kGPIOCartScript[] = "/PX/Base/Tollgate/ValidateCart.sh";

// Each test starts on a board of class 1 and family 1, not booted from SD, with a known version
// string and a freshly reset GPIO simulator, so the pin and request checks see only that test's
// traffic.
class TollgateGpioCart : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 1);
    gSD_Boot = 0;
    gVersionStr = "Toll Gate 2.05.345";
    sim::Reset();
    // LineOf divides each draw's y by this height to get a screen line.
    mHeight = LineHeight();
  }
  // Keys go down at mAt and up 2 ms later, and the next press comes 10 ms on, so presses never
  // overlap and keep their order on the virtual clock.
  void Press(unsigned long keys) {
    Host::InjectButton(keys, keys, Host::AtMSecs(mAt));
    Host::InjectButton(0, keys, Host::AtMSecs(mAt + 2));
    mAt += 10;
  }
  // The script answers with these statuses in turn and writes these result lines.
  void Script(std::vector<int> statuses, const std::string& result, const std::string& info) {
    pxos::commands::InstallFake(kGPIOCartScript, [this, statuses, result, info](const std::string&) {
      // The run count picks the status and is clamped to the last entry: with {0, 0, 3} the runs
      // return 0, 0, 3, 3 and so on. statuses must not be empty, because size() - 1 is the clamp.
      const int status = statuses[std::min(mRuns++, statuses.size() - 1)];
      // An empty result or info string writes no file, which the test without a result file relies
      // on for its open error.
      if (!result.empty()) pxtest::WriteFile("/tmp/ValidateCartResult", result);
      if (!info.empty()) pxtest::WriteFile("/tmp/ValidateCartInfo", info);
      return ExitStatus(status);
    });
  }
  // The line a text was last drawn on, with its colour; -1 when never drawn.
  int LineOf(const std::string& text, unsigned long* color = nullptr) {
    // The last matching draw wins, and integer division maps any y within a line to it: y = 7 *
    // mHeight + 3 gives 7.
    int line = -1;
    for (const auto& d : Host::FontDraws())
      if (d.text == text) {
        line = d.y / mHeight;
        if (color != nullptr) *color = d.color;
      }
    return line;
  }
  int mHeight = 0;
  uint64_t mAt = 10;
  size_t mRuns = 0;
};
}  // namespace

// The validation runs three times, the last with status 3. Down starts it, Up does nothing on the
// result screen, the first Home goes back to the menu and the second Home ends the test.
TEST_F(TollgateGpioCart, HwqaRepeatsWhilePassingAndTheFailureStaysWithVersionAndInfo) {
  pxtest::WriteFile("/mfgdata/hwqa", "");
  Script({0, 0, 3}, "FAIL: checksum of block 7\n", "Block 7 of 512: bad\n");
  CGPIOCart test(mHandle, &debounce_);
  Press(0x2);
  Press(0x1);      // on the result screen: nothing
  Press(0x10000);  // back to the menu
  Press(0x10000);  // ends the test
  EXPECT_EQ(0, test.Activate());
  EXPECT_EQ(3u, mRuns);
  EXPECT_FALSE(test.hwqaMode());
  EXPECT_EQ(1, Count("fbctrl /dev/fb0 set blank 1"));
  unsigned long color = 0;
  EXPECT_EQ(1, LineOf("                               hwqa mode"));
  EXPECT_EQ(7, LineOf("      FAILED", &color));
  EXPECT_EQ(0xffff0000ul, color);
  EXPECT_EQ(8, LineOf("FAIL: checksum of block 7\n", &color));
  EXPECT_EQ(0xffff0000ul, color);
  EXPECT_EQ(0, LineOf("Toll Gate 2.05.345", &color));
  EXPECT_EQ(0xffffffffu, color);
  EXPECT_EQ(9, LineOf("Block 7 of 512: bad\n"));
  EXPECT_EQ(13, LineOf("Press <Home> to return to PREVIOUS MENU"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Starting Cartridge test in hwqa mode\n"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Test Complete Event posted \n"));
}

TEST_F(TollgateGpioCart, APassShowsNeitherVersionNorInfoAndLongLinesAreCut) {
  Script({0}, "PASS: 0123456789012345678901234567890123456789\n", "never shown\n");
  CGPIOCart test(mHandle, &debounce_);
  Press(0x2);
  Press(0x10000);
  Press(0x10000);
  test.Activate();
  EXPECT_EQ(1u, mRuns);  // no hwqa marker: once
  unsigned long color = 0;
  EXPECT_EQ(7, LineOf("      PASSED", &color));
  EXPECT_EQ(0xff00ff00ul, color);
  // "PASS: " has 6 characters and the 33 digits kept make 39, so the rest of the result line is
  // not drawn.
  EXPECT_EQ(8, LineOf("PASS: 012345678901234567890123456789012"));  // 39 characters
  EXPECT_EQ(-1, LineOf("Toll Gate 2.05.345"));
  EXPECT_EQ(-1, LineOf("never shown\n"));
}

TEST_F(TollgateGpioCart, AFailureWithoutResultFileShowsAnEmptyLineAndNoInfo) {
  Script({1}, "", "not read\n");
  CGPIOCart test(mHandle, &debounce_);
  Press(0x2);
  Press(0x10000);
  Press(0x10000);
  test.Activate();
  EXPECT_EQ(7, LineOf("      FAILED"));
  EXPECT_EQ(8, LineOf(""));
  EXPECT_EQ(-1, LineOf("not read\n"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Error! Unable to open file /tmp/ValidateCartResult\n"));
}

TEST_F(TollgateGpioCart, MenuEntriesPerBoardAndSdBoot) {
  // down and ledOn are the expected lines of those menu entries, with -1 meaning never drawn; LED
  // OFF is expected one line below LED ON.
  const struct {
    int family, sdBoot, down, ledOn;
  } cases[] = {{2, 0, 2, 3}, {2, 1, -1, 2}, {1, 0, 2, -1}, {3, 1, -1, -1}};
  for (const auto& c : cases) {
    gPlatformFamily = c.family;
    gSD_Boot = c.sdBoot;
    Host::ClearFontDraws();
    mRuns = 0;
    Script({0}, "PASS\n", "");
    {
      CGPIOCart test(mHandle, &debounce_);
      Press(0x2);  // nothing when booted from SD
      Press(0x10000);
      // When booted from SD, Down starts nothing, so the first Home already ends the test and
      // mRuns stays 0.
      if (c.sdBoot == 0) Press(0x10000);
      test.Activate();
    }
    EXPECT_EQ(c.down, LineOf("<Down>          Validate Cartridge")) << c.family << "/" << c.sdBoot;
    EXPECT_EQ(c.ledOn, LineOf("<Vol-Up>         Power LED ON")) << c.family << "/" << c.sdBoot;
    EXPECT_EQ(c.ledOn < 0 ? -1 : c.ledOn + 1, LineOf("<Vol-Down>     Power LED OFF"));
    EXPECT_EQ(c.sdBoot == 0 ? 1u : 0u, mRuns);
  }
  EXPECT_EQ(0, mDisplay.GetBrightness(0));
  EXPECT_EQ(64, mDisplay.GetContrast(0));
  EXPECT_EQ(-1, mDisplay.GetBacklight(0));  // the default maximum 511, its low byte
}

TEST_F(TollgateGpioCart, SlatConfiguresTheLedDrivesItAndLeavesItOnWithTheMotorOff) {
  gPlatformFamily = 2;
  CGPIOCart test(mHandle, &debounce_);
  // Construction on family 2 already sets pin 38's function and output enable before any key is
  // pressed.
  EXPECT_EQ(0, sim::GetPin(38).function);
  EXPECT_EQ(1, sim::GetPin(38).outputEnable);
  Press(0x4000);
  Press(0x8000);
  Press(0x4000);
  Press(0x10000);
  test.Activate();
  std::vector<std::pair<unsigned long, uint32_t>> requests;
  for (const auto& r : sim::Requests()) requests.push_back({r.request, r.pin});
  const std::vector<std::pair<unsigned long, uint32_t>> expected = {
      {kGpioSetFunction, 38}, {kGpioEnableOutput, 38}, {kGpioSetLevel, 38}, {kGpioSetLevel, 38},
      {kGpioSetLevel, 38},    {kGpioSetLevel, 0x81e},  {kGpioSetLevel, 38}};
  // The last request sets pin 38's level, and afterwards it reads 1 while pin 0x81e reads 0.
  EXPECT_EQ(expected, requests);
  EXPECT_EQ(1, sim::GetPin(38).level);
  EXPECT_EQ(0, sim::GetPin(0x81e).level);
}

TEST_F(TollgateGpioCart, EndOfTestPinsPerFamilyOnANeverOpenedDevice) {
  // Only SLAT opens the device: elsewhere the requests find it closed and say so, and no
  // request reaches any descriptor.
  for (int family : {0, 1, 3}) {
    gPlatformFamily = family;
    // The trace is cleared for each family, so each error check sees only that family's run;
    // family 3 is expected to report no LED error.
    Host::ClearCapturedDebug();
    {
      CGPIOCart test(mHandle, &debounce_);
      Press(0x8000);  // no LED keys off SLAT
      Press(0x10000);
      test.Activate();
    }
    const std::string text = Host::CapturedDebugText();
    EXPECT_NE(std::string::npos, text.find("***ERROR! Unable to set Vibrate Motor GPIO to 0 \n")) << family;
    EXPECT_NE(std::string::npos, text.find("***ERROR! Unable to turn Vibrate Motor Off-kButtonTerminateTest\n"));
    const bool led = text.find("***ERROR! Unable to set Power LED GPIO to 1 \n") != std::string::npos;
    EXPECT_EQ(family != 3, led) << family;
  }
  // After all three families the simulator has seen no request and no open.
  EXPECT_TRUE(sim::Requests().empty());
  EXPECT_EQ(0, sim::Opens());
}

TEST_F(TollgateGpioCart, TheHostScriptPassesWithAMountedCartridge) {
  pxos::device::InstallDeviceCommands();
  // mAt keeps growing across both passes, so the second pass's presses follow the first on the
  // clock; the cartridge folder exists only in the second pass.
  for (bool inserted : {false, true}) {
    if (inserted) pxtest::MakeDirs("/PX/Cart");
    Host::ClearFontDraws();
    CGPIOCart test(mHandle, &debounce_);
    Press(0x2);
    Press(0x10000);
    Press(0x10000);
    test.Activate();
    EXPECT_EQ(7, LineOf(inserted ? "      PASSED" : "      FAILED"));
    EXPECT_EQ(8, LineOf(inserted ? "PASS: cartridge valid\n" : "FAIL: no cartridge\n"));
    EXPECT_EQ(inserted ? -1 : 9, LineOf("Nothing at /PX/Cart\n"));
  }
}
