// The power test on the event thread, its battery task and the virtual clock: the state names
// and their lines, the voltage, ADC and slave battery lines, the sub-tests and Home, and the
// ends through a failing registration or GPIO device.
#include <gtest/gtest.h>

#include <errno.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "TestScreen.h"
#include "gpio/GPIOUtil.h"
#include "hwtests/board/PowerTest.h"
#include "pxgpio/host/GpioSimControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;
namespace sim = pxgpio::sim;

namespace {
const char* const kNames[] = {"Invalid power event",
                              "Power Source: External",
                              "Power Source: Battery",
                              "Battery is low",
                              "Shutting down",
                              "Power is at a critical level!",
                              "Power Source: Rechargeable",
                              "Power Source: Rechargeable - charging"};
const char kVoltage[] = "Battery Level: 3987 millivolts";

struct Draw {
  int line;
  std::string text;
  unsigned long color;
};

class TollgatePowerTest : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 0);
    sim::Reset();
    pxtest::WriteFile("/PX/Base/Tollgate/rsrc/Sine.raw", "raw");
    Host::SetAudioDuration("Sine.raw", 0);
    pxtest::WriteFile("/sys/devices/platform/px2000-power/voltage", "3987\n");
    pxtest::WriteFile("/sys/devices/system/adc/channel1", "2400\n");
    pxtest::MakeDirs("/sys/class/backlight/px2000-pwm-bl");
    mHeight = LineHeight();
  }
  // Keys at a virtual time from now on, released 2 ms later.
  void Press(unsigned long keys, uint64_t at) {
    Host::InjectButton(keys, keys, Host::AtMSecs(at));
    Host::InjectButton(0, keys, Host::AtMSecs(at + 2));
  }
  std::vector<Draw> Draws() {
    std::vector<Draw> draws;
    for (const auto& d : Host::FontDraws()) draws.push_back(Draw{d.y / mHeight, d.text, d.color});
    return draws;
  }
  std::vector<std::string> On(int line) {
    std::vector<std::string> texts;
    for (const auto& d : Draws())
      if (d.line == line) texts.push_back(d.text);
    return texts;
  }
  int Count(const std::string& text) {
    int n = 0;
    for (const auto& d : Draws()) n += d.text == text;
    return n;
  }
  // Count here counts drawn lines; commands are the shared fixture's count.
  int Commands(const std::string& line) { return TestScreen::Count(line); }
  bool Traced(const std::string& text) { return Host::CapturedDebugText().find(text) != std::string::npos; }

  int mHeight = 0;
};
}  // namespace

TEST_F(TollgatePowerTest, EveryStateHasItsNameLineAndColourOutOfRangeIsZero) {
  for (int state : {0, 1, 2, 3, 4, 5, 6, 7, 9, -1}) {
    Host::SetPowerState(static_cast<tPowerState>(state));
    Host::ClearFontDraws();
    CPowerTest test(mHandle, &debounce_);
    Press(0x10000, Now() + 10);
    EXPECT_EQ(0, test.Activate());
    const int shown = state >= 0 && state <= 7 ? state : 0;
    const bool alarm = shown >= 3 && shown <= 5;
    const std::vector<Draw> draws = Draws();
    auto name = std::find_if(draws.begin(), draws.end(), [&](const Draw& d) { return d.text == kNames[shown]; });
    ASSERT_NE(draws.end(), name) << state;
    EXPECT_EQ(alarm ? 9 : 7, name->line) << state;
    EXPECT_EQ(alarm ? 0xffff0000ul : 0xff44ccfful, name->color) << state;
    const bool charged = shown == 2 || shown == 3 || shown == 6 || shown == 7;
    auto voltage = std::find_if(name, draws.end(), [&](const Draw& d) { return d.text == kVoltage; });
    EXPECT_EQ(charged, voltage != draws.end()) << state;  // for 3 it comes after, over line 9
    if (charged) { EXPECT_EQ(8, voltage->line); }
  }
}

TEST_F(TollgatePowerTest, BatteryTaskShowsAdcThresholdsAndTheSlaveBattery) {
  const struct {
    const char* adc;
    const char* text;
  } cases[] = {{"3256\n", "Master Battery not present           "},
               {"3255\n", "Master Battery present              "},
               {"1701\n", "Master Battery present              "},
               {"1700\n", "Master Battery present and charging  "}};
  Host::SetPowerState(kPowerBattery);
  for (const auto& c : cases) {
    pxtest::WriteFile("/sys/devices/system/adc/channel1", c.adc);
    sim::SetInputLevel(36, 0);
    Host::ClearFontDraws();
    CPowerTest test(mHandle, &debounce_);
    Press(0x10000, Now() + 1500);  // one turn of the task
    test.Activate();
    EXPECT_EQ(std::vector<std::string>{c.text}, On(10)) << c.adc;
    EXPECT_EQ(std::vector<std::string>{"Slave Battery present               "}, On(11));
    EXPECT_EQ(2, Count(kVoltage));  // activation and the task's turn
  }
  EXPECT_EQ(4, Commands("cat /sys/devices/system/adc/channel1 > /tmp/adc1"));

  sim::FailRequest(kGpioGetLevel, EIO, -1);  // a read error counts as not present
  Host::ClearFontDraws();
  CPowerTest test(mHandle, &debounce_);
  Press(0x10000, Now() + 2500);
  test.Activate();
  EXPECT_EQ(std::vector<std::string>(2, "Slave Battery not present           "), On(11));
  EXPECT_TRUE(Traced("***ERROR! Unable to get Slave Battery stat -1 \n"));
  for (const auto& d : Draws())
    if (d.line == 10 || d.line == 11) { EXPECT_EQ(0xff0000fful, d.color); }
}

TEST_F(TollgatePowerTest, PowerEventsDrawAtOnceOnTheMenuAndStateThreeLosesLineNine) {
  Host::SetPowerState(kPowerExternal);
  CPowerTest test(mHandle, &debounce_);
  const uint64_t t = Now();
  Host::InjectPower(kPowerLowBattery, Host::AtMSecs(t + 10));
  Host::InjectPower(static_cast<tPowerState>(12), Host::AtMSecs(t + 20));
  Press(0x1, t + 30);  // operating current: the menu's lines stay still
  Host::InjectPower(kPowerCharging, Host::AtMSecs(t + 40));
  Press(0x10000, t + 50);
  Press(0x10000, t + 200);
  test.Activate();
  const std::vector<Draw> draws = Draws();
  std::vector<std::string> live;
  for (const auto& d : draws)
    if (d.line >= 7 && d.line <= 9) live.push_back(d.text);
  // External at activation; low: line 9 then the voltage over it; 12 shown as 0; charging only
  // once the menu is back (the task's turn comes later).
  EXPECT_EQ((std::vector<std::string>{kNames[1], kNames[3], kVoltage, kNames[0]}), live);
  EXPECT_TRUE(Traced("state_msg: 3, state: 3\n"));
}

TEST_F(TollgatePowerTest, SubTestsUpTwiceOnceLeftTwiceTwiceAndOneHomeOnlyLeavesTheSubTest) {
  CPowerTest test(mHandle, &debounce_);
  const uint64_t t = Now();
  Press(0x1, t + 10);
  Press(0x1, t + 20);      // already running: nothing
  Press(0x4, t + 30);      // Right: nothing here
  Press(0x10000, t + 40);  // back to the menu
  Press(0x10000, t + 45);  // the same press bouncing: ignored
  Press(0x8, t + 200);
  Press(0x8, t + 210);  // Left always reruns
  Press(0x2, t + 220);  // standby: the dim value after 300 ms
  Press(0x10000, t + 800);
  Press(0x10000, t + 900);
  EXPECT_EQ(0, test.Activate());
  EXPECT_EQ(1, Count("Measure Operating Current"));
  EXPECT_EQ(1u, Host::AudioStarts().size());
  EXPECT_EQ("Sine.raw", Host::AudioStarts()[0].path);
  EXPECT_EQ(1u, Host::StoppedAudio().size());  // the tone, by Home
  EXPECT_EQ(2, Count("Shutting Down"));
  EXPECT_EQ(2, Commands("poweroff"));
  EXPECT_EQ(1, Count("Measure standby Current"));
  EXPECT_EQ(1, Commands("echo 50 > /sys/class/backlight/px2000-pwm-bl/brightness"));
  EXPECT_TRUE(Traced("Dim setting reading error \n"));
  EXPECT_EQ(3, test.mode());
  EXPECT_EQ(0, pxos::device::DaemonVolume());
  EXPECT_EQ(3, pxos::device::DaemonBacklight());
  EXPECT_TRUE(Traced("Canceling Battery Task"));
}

TEST_F(TollgatePowerTest, FailingPowerRegistrationEndsBeforeTheTask) {
  Host::FailPowerRegistration(1);
  CPowerTest test(mHandle, &debounce_);
  EXPECT_EQ(1, test.Activate());
  EXPECT_TRUE(Traced("Failed to register event handler.\n"));
  EXPECT_FALSE(Traced("Canceling Battery Task"));
  EXPECT_EQ(0, Host::PowerListeners());
  EXPECT_EQ(0, sim::Opens());
}

TEST_F(TollgatePowerTest, GpioOpenFailureEndsCleanlyWithTheTaskStopped) {
  sim::FailOpen(ENODEV);
  const int listeners = Host::RegisteredListeners();
  {
    CPowerTest test(mHandle, &debounce_);
    EXPECT_EQ(1, test.Activate());
    EXPECT_EQ(0, Host::PowerListeners());
    EXPECT_EQ(listeners, Host::RegisteredListeners());
  }
  EXPECT_TRUE(Traced("Error! failed to open GPIO device, ret: -1\n"));
  EXPECT_TRUE(Traced("\n\n Canceling Battery Task, hdl 1  retval 0 \n"));
  Host::ClearFontDraws();
  Host::AdvanceClock(5000000);  // the task is gone: nothing more is drawn
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(0, Commands("cat /sys/devices/system/adc/channel1 > /tmp/adc1"));
}
