// The USB keyboard test over simulated input devices and the virtual clock: the search by name,
// each new key on its own screen in alternating colours, the hardware-QA keypad-3 stream with its
// deadlines, and the failure screens.
#include "TestScreen.h"

#include <errno.h>
#include <linux/input.h>

#include "hwtests/board/USBKeyboard.h"
#include "pxinput/host/InputSimControl.h"

using namespace Plovix::Tessel;
namespace input = pxinput::sim;

namespace {
const uint32_t kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kRed = 0xFFFF0000;
const char kConnection[] = "          Please Check Keyboard Connection";

class TollgateUSBKeyboard : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 1);
    input::Reset();
    Host::ClearCapturedDebug();
  }
  // A key pressed at `at` ms as a keyboard reports it: scan code, key, report end.
  void Key(int device, uint16_t code, uint64_t at, int32_t value = 1) {
    input::QueueEvent(device, EV_MSC, MSC_SCAN, 0x70000 + code, at);
    input::QueueEvent(device, EV_KEY, code, value, at);
    input::QueueEvent(device, EV_SYN, SYN_REPORT, 0, at);
  }
  // Runs the test until Home at `homeAt` ms.
  void Run(uint64_t homeAt) {
    Press(kTollgateHome, homeAt);
    CUSBKeyboard test(mHandle, &debounce_);
    EXPECT_EQ(0, test.Activate());
  }
  std::vector<std::string> Screens() {
    std::vector<std::string> texts;
    for (const auto& d : Host::FontDraws())
      if (d.text != "Press <Home> to return to PREVIOUS MENU") texts.push_back(d.text);
    return texts;
  }
  int Traces(const std::string& text) {
    int n = 0;
    for (const auto& l : Host::CapturedDebug()) n += l.text == text;
    return n;
  }
};
}  // namespace

TEST_F(TollgateUSBKeyboard, EachNewKeyOnItsOwnScreenInTurnGreenAndBlue) {
  const std::string title = "               USB Keyboard Test";
  const struct {
    std::vector<std::pair<uint16_t, int32_t>> keys;  // code and value, 10 ms apart
    std::vector<std::string> screens;
    uint32_t last;  // the background left
  } cases[] = {
      // "A" pressed, released and pressed again: shown once.
      {{{KEY_A, 1}, {KEY_A, 0}, {KEY_A, 1}}, {title, "          Keyboard Input <A>"}, kGreen},
      {{{KEY_A, 1}, {KEY_B, 1}}, {title, "          Keyboard Input <A>", "          Keyboard Input <B>"}, kBlue},
      {{{KEY_A, 1}, {KEY_B, 1}, {KEY_A, 1}},
       {title, "          Keyboard Input <A>", "          Keyboard Input <B>", "          Keyboard Input <A>"},
       kGreen},
      // A code without a name shows its number.
      {{{KEY_KP3, 1}, {84, 1}}, {title, "          Keyboard Input <KP3>", "          Keyboard Input <84>"}, kBlue},
  };
  for (const auto& c : cases) {
    SetUp();
    input::AddDevice(0, "px buttons");
    input::AddDevice(1, "Generic usb Keyboard");
    uint64_t at = 10;
    for (const auto& k : c.keys) Key(1, k.first, at += 10, k.second);
    Run(at + 50);
    EXPECT_EQ(c.screens, Screens());
    EXPECT_EQ(c.last, PixelAt(1, 1));
    EXPECT_EQ((std::vector<int>{0, 1}), input::OpenAttempts());
  }
}

TEST_F(TollgateUSBKeyboard, KeyNamesAndCodesBeyondTheTable) {
  EXPECT_EQ("Esc", CUSBKeyboard::KeyName(1));
  EXPECT_EQ("1", CUSBKeyboard::KeyName(2));
  EXPECT_EQ("Q", CUSBKeyboard::KeyName(16));
  EXPECT_EQ("Enter", CUSBKeyboard::KeyName(28));
  EXPECT_EQ("Space", CUSBKeyboard::KeyName(57));
  EXPECT_EQ("KP3", CUSBKeyboard::KeyName(81));
  EXPECT_EQ("0", CUSBKeyboard::KeyName(0));  // no name
  EXPECT_EQ("767", CUSBKeyboard::KeyName(767));
  EXPECT_EQ("768", CUSBKeyboard::KeyName(768));
  EXPECT_EQ("65535", CUSBKeyboard::KeyName(65535));
}

TEST_F(TollgateUSBKeyboard, SearchStopsAtEightAndAtAGapAndWantsUsbAndKeyboard) {
  const struct {
    std::vector<std::pair<int, const char*>> devices;
    std::vector<int> attempts;
  } cases[] = {
      {{{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}, {5, "f"}, {6, "g"}, {7, "h"}, {8, "USB Keyboard"}},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {{{0, "px buttons"}, {2, "USB Keyboard"}}, {0, 1}},
      {{{0, "Wireless BT Keyboard"}, {1, "USB Mouse"}}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    input::Reset();
    for (const auto& d : c.devices) input::AddDevice(d.first, d.second);
    CUSBKeyboard test(mHandle, &debounce_);
    EXPECT_EQ(1, test.StartKeyboard());
    EXPECT_EQ(c.attempts, input::OpenAttempts());
    EXPECT_EQ(0, input::OpenDescriptors());
  }
  // A device whose name can't be read ends the search too.
  input::Reset();
  input::AddDevice(0, "x");
  input::AddDevice(1, "USB Keyboard");
  input::FailName(0, EIO);
  CUSBKeyboard test(mHandle, &debounce_);
  EXPECT_EQ(1, test.StartKeyboard());
  EXPECT_EQ(std::vector<int>{0}, input::OpenAttempts());
}

TEST_F(TollgateUSBKeyboard, NoKeyboardShowsTheConnectionScreenUntilHome) {
  Run(50);
  EXPECT_EQ((std::vector<std::string>{"               USB Keyboard Test", kConnection}), Screens());
  EXPECT_EQ(kRed, PixelAt(1, 1));
  EXPECT_EQ(1, Traces("## CANNOT OPEN KEYBOARD EVENT FILE\r\n"));
}

TEST_F(TollgateUSBKeyboard, ShortReadOrFailedSelectFails) {
  for (int variant = 0; variant < 2; ++variant) {
    SetUp();
    input::AddDevice(0, "USB Keyboard");
    if (variant == 0)
      input::QueueBytes(0, std::string(sizeof(struct input_event) - 1, '\0'), 10);
    else
      input::FailSelect(0, EINTR);
    Run(100);
    EXPECT_EQ(kConnection, Screens().back()) << variant;
    EXPECT_EQ(1, Traces(variant == 0 ? "Error reading file event4\r\n" : "Error select file event USB\r\n"));
  }
}

TEST_F(TollgateUSBKeyboard, HardwareQaWantsKeypadThreeInTime) {
  const struct {
    std::vector<uint64_t> presses;  // keypad 3 at these times
    uint64_t home;
    bool timedOut;
  } cases[] = {
      {{}, 495, false},  // half a second for the first key
      {{}, 510, true},
      {{100, 400, 415}, 430, false},  // then 20 ms for each next one
      {{100, 400, 415}, 445, true},
      {{100}, 590, false},  // the first key gives half a second again
  };
  for (const auto& c : cases) {
    SetUp();
    pxtest::WriteFile("/mfgdata/hwqa", "");
    input::AddDevice(0, "USB Keyboard");
    for (uint64_t at : c.presses) Key(0, KEY_KP3, at);
    Run(c.home);
    const auto screens = Screens();
    const bool timedOut =
        std::find(screens.begin(), screens.end(), "          Timed Out Waiting for Input") != screens.end();
    EXPECT_EQ(c.timedOut, timedOut) << c.home;
    EXPECT_EQ(static_cast<int>(c.presses.size()), Traces("VALID KEY\n")) << c.home;
    if (!c.presses.empty() && !c.timedOut) { EXPECT_EQ(kBlue, PixelAt(1, 1)); }
  }
}

TEST_F(TollgateUSBKeyboard, HardwareQaFailsAtOnceOnAnotherKey) {
  pxtest::WriteFile("/mfgdata/hwqa", "");
  input::AddDevice(0, "USB Keyboard");
  Key(0, KEY_KP3, 20);
  Key(0, KEY_A, 30);
  Key(0, KEY_KP3, 40);
  Run(100);
  EXPECT_EQ((std::vector<std::string>{"               USB Keyboard Test", "          Keyboard Input <KP3>",
                                      "          WRONG INPUT <A>", kConnection}),
            Screens());
  EXPECT_EQ(1, Traces("VALID KEY\n"));
  EXPECT_EQ(kRed, PixelAt(1, 1));
}
