// The LCD test in its listener on the event thread and the virtual clock: the pattern cycle
// both ways read back from the layer, steps that hold up later keys for 1 s and 2 s, the
// backlight steps, Home restoring full light, and the power-off gesture.
#include "TestScreen.h"

#include "Plovix/Tessel/Host/PanelControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "hwtests/touch/LCDTest.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;

namespace {
const char kEcho[] = "> /sys/class/backlight/px2000-pwm-bl/brightness";

class TollgateLCDTest : public factorytest::TestScreen {
 protected:
  // A key 10 ms from now, then long enough for its step.
  void Step(unsigned long key) {
    Press(key, Now() + 10);
    mKernel.TaskSleep(100);
  }
  std::string Echo(int level) { return "echo " + std::to_string(level) + " " + kEcho; }
};
}  // namespace

TEST_F(TollgateLCDTest, PatternCycleBothWaysReadBackFromTheLayer) {
  Board(1, 1);
  CLCDTest test(mHandle, &debounce_);
  EXPECT_EQ(0, test.Activate());
  EXPECT_EQ(1000u, Now());  // red shown for a second on the caller's thread
  EXPECT_EQ(0xFFFF0000u, PixelAt(319, 100));
  // (319, 100) stays clear of the title and the instructions; row 100 of the graduated
  // pattern lies in its blue quarter: 255 * 100 / 60 mod 256 = 169.
  const uint32_t kPixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFF0000A9};
  const struct {
    unsigned long key;
    int pattern;
  } steps[] = {{kButtonUp, 1},   {kButtonUp, 2},   {kButtonUp, 3},   {kButtonUp, 4},
               {kButtonUp, 5},   {kButtonUp, 0},   {kButtonDown, 5}, {kButtonDown, 4},
               {kButtonDown, 3}, {kButtonDown, 2}, {kButtonDown, 1}, {kButtonDown, 0}};
  for (const auto& s : steps) {
    Step(s.key);
    EXPECT_EQ(s.pattern, test.pattern());
    EXPECT_EQ(kPixels[s.pattern], PixelAt(319, 100)) << "pattern " << s.pattern;
  }
  for (const char* title : {"Red Test", "Green Test", "Blue Test", "Backlight Test"}) EXPECT_TRUE(Drew(title)) << title;
  // Instructions with every red, green, blue and backlight step: 3 + 2 + 2 + 2, line 13 on class 1.
  EXPECT_EQ((std::vector<int>(9, 13)), RowsOf("Press <Home> to return to previous menu", LineHeight()));
  EXPECT_EQ(40, Count("pxd-ctrl set backlight 0") + Count("pxd-ctrl set backlight 3"));  // two visits
  EXPECT_EQ(3, pxos::device::DaemonBacklight());                                         // the blink ends at level 3
}

TEST_F(TollgateLCDTest, StepsHoldUpLaterKeysForOneAndTwoSeconds) {
  Board(2, 1);
  std::vector<unsigned long> echoes;  // virtual time of each backlight step
  pxos::commands::InstallFake("echo ", [&](const std::string&) {
    echoes.push_back(Now());
    return 0;
  });
  CLCDTest test(mHandle, &debounce_);
  test.Activate();
  Press(kButtonUp, 2000);  // green: the listener is busy until 3000
  Press(kButtonRight, 2100);
  Press(kButtonDown, 5000);  // red, until 6000
  Press(kButtonDown, 7000);  // the backlight blink, until 9000
  Press(kButtonRight, 7100);
  mKernel.TaskSleep(10000);
  ASSERT_EQ(2u, echoes.size());
  EXPECT_EQ(3000u, echoes[0]);
  EXPECT_EQ(9000u, echoes[1]);
  EXPECT_EQ(5, test.pattern());
}

TEST_F(TollgateLCDTest, BacklightStepsCycleAndHomeRestoresFullLightTwiceHarmlessly) {
  Board(2, 2);
  CLCDTest test(mHandle, &debounce_);
  test.Activate();
  const int before = Host::RegisteredListeners();
  for (unsigned long key : {kButtonRight, kButtonRight, kButtonRight, kButtonRight, kButtonRight, kButtonLeft,
                            kButtonLeft, 0x3ul})  // the last: two keys in one message, nothing
    Step(key);
  EXPECT_EQ((std::vector<std::string>{Echo(61), Echo(211), Echo(361), Echo(511), Echo(61), Echo(511), Echo(361)}),
            pxos::commands::Recorded());
  Step(kButtonMenu);  // Home on this board
  EXPECT_EQ(Echo(511), pxos::commands::Recorded().back());
  EXPECT_EQ(before - 1, Host::RegisteredListeners());
  EXPECT_EQ(361, test.backlightLevel());  // the next visit steps on from here
  test.Deactivate();                      // the LCD & Touch menu ends it a second time
  Host::WaitEventsIdle();
  EXPECT_EQ(before - 1, Host::RegisteredListeners());
}

TEST_F(TollgateLCDTest, BothVolumeKeysPowerOffFromTheListener) {
  Board(1, 1);
  CLCDTest test(mHandle, &debounce_);
  test.Activate();
  Host::InjectButton(kButtonVolumeUp | kButtonVolumeDown, kButtonVolumeUp | kButtonVolumeDown,
                     Host::AtMSecs(Now() + 10));
  mKernel.TaskSleep(100);
  EXPECT_EQ((std::vector<std::string>{"sync", "poweroff"}), pxos::commands::Recorded());
  EXPECT_TRUE(pxos::device::PoweredOff());
  EXPECT_EQ(0xFFFFFFFFu, PixelAt(0, 0));
}

TEST_F(TollgateLCDTest, UncalledSweepsEndAtTheMenusPanelSettings) {
  Board(1, 1);
  CLCDTest test(mHandle, &debounce_);
  test.Activate();
  factorytest::Layer layer;
  const unsigned long start = Now();
  test.TestContrast(&layer.surface);
  EXPECT_EQ(start + 29 * 2, Now());
  test.TestBrightness(&layer.surface);
  EXPECT_EQ(start + 29 * 3, Now());
  EXPECT_EQ(64, Host::Panel(0).contrast);
  EXPECT_EQ(0, Host::Panel(0).brightness);
  EXPECT_EQ(0xFF0000A9u, *reinterpret_cast<uint32_t*>(layer.Pixel(319, 100)));
  EXPECT_TRUE(Drew("Contrast Test"));
  EXPECT_TRUE(Drew("Brightness Test"));
}
