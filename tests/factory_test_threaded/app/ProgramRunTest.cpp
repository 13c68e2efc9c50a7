// The whole program in this process on the virtual clock: start-up, base validation, the
// power-down event, a failing sync cancelling the quit, a release starting nothing, and the
// power-off that ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "ProgramKeys.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;
using factorytest::Chord;
using factorytest::RunProgram;

namespace {
int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class TollgateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    factorytest::LayWholeProgram("", true);
    pxtest::WriteFile("/tmp/ValidateNANDResult", "PASS\n");
    pxos::commands::InstallFake("/PX/Base/Tollgate/ValidateBase.sh", [](const std::string&) { return 0; });
    Host::FreezeClock(0);
  }
  void TearDown() override { Host::UnfreezeClock(); }
};
}  // namespace

TEST_F(TollgateProgram, ValidatesThenPowersOffOnBothVolumeKeys) {
  Chord({kButtonA, kButtonLeft}, 10);  // base validation
  Chord({kButtonRight}, 30);           // ignored on the result screen
  Chord({kButtonHome}, 50);            // back to the menu
  pxos::device::FailCommand("sync", 1);
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 70);  // sync fails: the menu stays
  Chord({kButtonVolumeDown, kButtonVolumeUp}, 90);
  EXPECT_EQ(0, RunProgram());
  EXPECT_TRUE(pxos::device::PoweredOff());
  const auto lines = pxos::commands::Recorded();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("fbctrl /dev/fb1 set blank 1", lines[0]);
  EXPECT_EQ("pxd-ctrl set volume 0", lines[1]);
  EXPECT_EQ(1, Count(lines, "/PX/Base/Tollgate/ValidateBase.sh"));
  EXPECT_EQ(3, Count(lines, "sync"));  // failed, quit, before the power-off
  EXPECT_EQ("poweroff", lines.back());
  EXPECT_EQ(1, pxos::device::FramebufferBlank("/dev/fb0"));
}

TEST_F(TollgateProgram, PowerDownEventPowersOffFromTheEventThread) {
  Host::Inject(CPowerMessage(kPowerBattery), Host::AtMSecs(5));  // no keys in a power event
  Host::Inject(CPowerMessage(kPowerShutdown), Host::AtMSecs(10));
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 20);
  EXPECT_EQ(0, RunProgram());
  const auto lines = pxos::commands::Recorded();
  EXPECT_EQ(2, Count(lines, "poweroff"));
  EXPECT_EQ(0, Count(lines, "/PX/Base/Tollgate/ValidateBase.sh"));
}

TEST_F(TollgateProgram, AReleaseWithAKeyStillHeldStartsNothing) {
  Host::InjectButton(kButtonDown, kButtonUp, Host::AtMSecs(10));  // Up released, Down held: no key went down
  Host::InjectButton(0, kButtonDown, Host::AtMSecs(20));
  Chord({kButtonHome}, 40);  // would end the audio test had it started
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 60);
  EXPECT_EQ(0, RunProgram());
  EXPECT_TRUE(pxos::device::PoweredOff());
  int audio = 0, menus = 0;
  for (const auto& d : Host::FontDraws()) {
    audio += d.text.rfind("Audio Test", 0) == 0;
    menus += d.text == "Press <Vol-Up + Vol-Down> to TURN OFF";
  }
  EXPECT_EQ(0, audio);
  EXPECT_EQ(1, menus);  // an ended test would have drawn the menu again
}

TEST_F(TollgateProgram, UpRunsTheButtonTestAndAPowerDownDuringItPowersOff) {
  pxtest::MakeDirs("/mfgdata");
  Chord({kButtonUp}, 10);  // the button test
  uint64_t at = 20;
  for (unsigned long key :
       {0x1ul, 0x2ul, 0x4ul, 0x8ul, 0x10ul, 0x20ul, 0x40ul, 0x80ul, 0x100ul, 0x200ul, 0x400ul, 0x8000ul, 0x4000ul}) {
    Chord({key}, at);
    at += 10;
  }
  Host::Inject(CPowerMessage(kPowerShutdown), Host::AtMSecs(at));  // reaches the dispatcher during the test
  Chord({kButtonMenu}, at + 10);                                   // ends the passed test
  Chord({kButtonVolumeUp, kButtonVolumeDown}, at + 30);
  EXPECT_EQ(0, RunProgram());
  bool passed = false;
  for (const auto& d : Host::FontDraws()) passed |= d.text == "TEST PASSED";
  EXPECT_TRUE(passed);
  const auto lines = pxos::commands::Recorded();
  EXPECT_EQ(2, Count(lines, "poweroff"));
  EXPECT_EQ(std::string("1\n"), pxtest::ReadFile("/mfgdata/button.counts").substr(0, 2));
}
