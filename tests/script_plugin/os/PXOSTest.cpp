// PX.OS.system through the command runner: the fake's wait status comes back raw and the
// line is recorded; nothing runs on this machine.
#include <gtest/gtest.h>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"
#include "pxos/host/CommandControl.h"

TEST_F(PluginTest, SystemGivesTheRawWaitStatus) {
  pxos::commands::InstallFake(
      "exit ", [](const std::string& line) { return pxos::commands::ExitStatus(std::stoi(line.substr(5))); });
  HostCounts before = CountsOf(host);
  Plovix::Tessel::Host::ClearCapturedDebug();
  EXPECT_EQ("768", CallAndDescribe("PX.OS", "system", {host.String("exit 3")}, before));
  EXPECT_EQ("0", CallAndDescribe("PX.OS", "system", {host.String("exit 0")}, before));
  EXPECT_EQ((std::vector<std::string>{"exit 3", "exit 0"}), pxos::commands::Recorded());
  EXPECT_EQ("PX.OS.system( \"exit 3\" ): 768\nPX.OS.system( \"exit 0\" ): 0\n",
            Plovix::Tessel::Host::CapturedDebugText());
  EXPECT_EQ("-1", CallAndDescribe("PX.OS", "system", {}, before));
  EXPECT_EQ(2u, pxos::commands::Recorded().size());

  // A line no fake answers is not run: it fails.
  EXPECT_EQ("-1", CallAndDescribe("PX.OS", "system", {host.String("reboot")}, before));
  EXPECT_EQ(1, pxos::commands::UnknownCount());
  pxos::commands::ClearRecorded();
}
