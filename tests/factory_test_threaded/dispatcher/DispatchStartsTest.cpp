// The dispatch table's test rows on the event thread and the virtual clock: which test a
// combination starts on which board and under which flags, or that it starts nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "dispatcher/Tollgate.h"
#include "globals/Globals.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"

using namespace Plovix::Tessel;
using pxos::commands::ExitStatus;
using pxos::commands::InstallFake;

namespace {
struct Case {
  unsigned long keys;
  int family;
  bool sdBoot;
  bool mfgMode;  // the manufacturing-mode script is executable
  int cip;
  const char* title;  // how the first text the started test draws begins
  // A test that ends here before it draws shows its start by the first command it runs or a file
  // it writes. All three null: nothing starts.
  const char* command = nullptr;
  const char* file = nullptr;
  unsigned long chordFirst = 0;  // keys held together before Home and Menu, so the test can end
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << std::hex << "0x" << c.keys << std::dec << " family " << c.family << (c.sdBoot ? " sd" : "")
      << (c.mfgMode ? "" : " no-mfgmode") << (c.cip ? " cip" : "");
}

class TollgateDispatchStarts : public ::testing::TestWithParam<Case> {};
}  // namespace

TEST_P(TollgateDispatchStarts, RowStartsItsTestOrNothing) {
  const Case& c = GetParam();
  factorytest::LayProgram();
  pxos::factory::InstallFactoryTools();
  pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", "_BoardRevLevel=\"B3\";\n");
  pxtest::WriteFile("/PX/Base/Tollgate/meta.inf", "Version=\"1.2.345\"\n");
  pxtest::MakeDirs("/mfgdata");
  InstallFake(" dmesg | grep BMA222", [](const std::string&) { return ExitStatus(1); });
  InstallFake("ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x",
              [&c](const std::string&) { return c.mfgMode ? 0 : ExitStatus(1); });
  InstallFake("cat /proc/cmdline | grep -c mmcblk", [&c](const std::string&) { return c.sdBoot ? 0 : ExitStatus(1); });
  CTollgate tollgate;
  ASSERT_EQ(0, tollgate.Init());
  gPlatformFamily = c.family;
  gVestrimaCIP = c.cip;
  tollgate.DisplayMainMenu();  // reads the SD boot and the manufacturing-mode script
  Host::FreezeClock(0);
  uint64_t at = 100;
  const auto press = [&at](unsigned long key) {
    Host::InjectButton(key, key, Host::AtMSecs(at));
    Host::InjectButton(0, key, Host::AtMSecs(at + 20));
    at += 100;
  };
  if (c.chordFirst != 0) {
    unsigned long held = 0;
    for (unsigned long key = 1; key <= c.chordFirst; key <<= 1)
      if ((c.chordFirst & key) != 0) Host::InjectButton(held |= key, key, Host::AtMSecs(at += 10));
    Host::InjectButton(0, held, Host::AtMSecs(at += 10));
    at += 100;
  }
  // Home and Menu, one after the other, end whichever test started.
  for (int i = 0; i < 30; ++i) press(i % 2 == 0 ? 0x10000 : 0x100);
  Host::ClearFontDraws();
  pxos::commands::ClearRecorded();
  tollgate.ProcessButtonEvent(c.keys);
  Host::AdvanceClock(5000000);  // what the test left unread goes by
  Host::UnfreezeClock();
  gVestrimaCIP = 0;
  const auto draws = Host::FontDraws();
  const auto lines = pxos::commands::Recorded();
  if (c.title != nullptr) {
    ASSERT_FALSE(draws.empty()) << std::hex << c.keys;
    EXPECT_EQ(0u, draws[0].text.rfind(c.title, 0)) << draws[0].text;  // screens differ by class
  } else if (c.command != nullptr) {
    ASSERT_FALSE(lines.empty()) << std::hex << c.keys;
    EXPECT_EQ(c.command, lines[0]) << std::hex << c.keys;
  } else if (c.file != nullptr) {
    EXPECT_TRUE(pxtest::Exists(c.file)) << std::hex << c.keys;
  } else {
    EXPECT_TRUE(draws.empty()) << std::hex << c.keys;
    EXPECT_TRUE(lines.empty()) << std::hex << c.keys;
    EXPECT_FALSE(pxtest::Exists("/tmp/CamerAppResult.txt")) << std::hex << c.keys;
  }
}

// clang-format off
// Both key names of a row count on either layout. The button test (Up) ends on Home or Menu only
// once every key was pressed or from its multiple-buttons screen (two keys at once). Without its
// calibration record the accelerometer test (B + Up) ends before drawing, as does the camera test
// (B + Left) without its configuration file, which writes its failed result.
INSTANTIATE_TEST_SUITE_P(Rows, TollgateDispatchStarts, ::testing::Values(
    Case{0x1, 1, false, true, 0, "Button Test", nullptr, nullptr, 0x3},
    Case{0x1, 2, false, true, 1, "Button Test", nullptr, nullptr, 0x3},
    Case{0x2, 1, false, true, 0, "Audio Test"},
    Case{0x8, 2, false, true, 0, "LCD & Touch Screen Tests"},
    Case{0x4, 3, false, true, 1, "Power Circuit Test"},
    Case{0x11, 1, false, true, 0, "GPIO, Cartridge Tests"},
    Case{0x8001, 2, true, true, 0, "GPIO, Cartridge Tests"},  // SD boot counts only on families 0 and 1
    Case{0x11, 3, true, true, 0, "GPIO, Cartridge Tests"},
    Case{0x11, 1, true, true, 0, nullptr},
    Case{0x8001, 0, true, true, 0, nullptr},
    Case{0x12, 1, false, true, 0, "Backlight and ADC Calibration"},
    Case{0x8002, 2, false, true, 0, "Backlight and ADC Calibration"},
    Case{0x12, 1, false, false, 0, nullptr},
    Case{0x8002, 2, false, true, 1, nullptr},
    Case{0x14, 1, false, true, 1, "Special Commands Menu"},
    Case{0x8004, 2, false, true, 0, "Special Commands Menu"},
    Case{0x22, 1, false, true, 1, "Microphone Record and Playback Tests"},
    Case{0x4002, 3, false, true, 0, "Microphone Record and Playback Tests"},
    Case{0x24, 1, false, true, 0, "Hold the unit in FLAT position"},
    Case{0x4004, 2, false, true, 0, "Hold the unit in FLAT position"},
    Case{0x24, 1, false, true, 1, nullptr},
    Case{0x21, 1, false, true, 0, nullptr, "mfgdata get aclcal > /tmp/aclcal"},
    Case{0x4001, 3, false, true, 0, nullptr, "mfgdata get aclcal > /tmp/aclcal"},
    Case{0x28, 1, false, true, 0, nullptr, nullptr, "/tmp/CamerAppResult.txt"},
    Case{0x4008, 2, false, true, 0, nullptr, nullptr, "/tmp/CamerAppResult.txt"},
    Case{0x4001, 2, false, true, 1, nullptr},
    Case{0x21, 1, false, true, 1, nullptr},
    Case{0x28, 1, false, true, 1, nullptr},
    Case{0x4008, 3, false, true, 1, nullptr}));
// clang-format on
