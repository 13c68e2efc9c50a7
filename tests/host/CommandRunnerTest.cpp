// The command runner never executes anything on the host.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "pxos/CommandRunner.h"

using namespace pxos;

TEST(CommandRunner, FakesAnswerAndEverythingIsRecorded) {
  // Two fakes share a prefix. The longer one, "mfgmode.sh 1", is installed second and answers its
  // exact command.
  commands::InstallFake("/usr/bin/mfgmode.sh", [](const std::string&) { return commands::ExitStatus(1); });
  commands::InstallFake("/usr/bin/mfgmode.sh 1", [](const std::string&) { return commands::ExitStatus(0); });
  EXPECT_EQ(commands::ExitStatus(0), System("/usr/bin/mfgmode.sh 1"));  // longest prefix wins
  // "mfgmode.sh 0" matches only the shorter fake, so the answer is exit status 1.
  EXPECT_EQ(commands::ExitStatus(1), System("/usr/bin/mfgmode.sh 0"));
  // Commands answered by fakes are still recorded, in the order they were called.
  EXPECT_EQ((std::vector<std::string>{"/usr/bin/mfgmode.sh 1", "/usr/bin/mfgmode.sh 0"}), commands::Recorded());
  EXPECT_EQ(0, commands::UnknownCount());
}

TEST(CommandRunner, UnknownCommandIsNotRunAndIsCounted) {
  const std::string marker = pxtest::Root() + "/should-not-exist";
  // With no fake installed, the command is not run and System returns -1. The file under the
  // device root is therefore never created.
  EXPECT_EQ(-1, System(("touch " + marker).c_str()));
  EXPECT_FALSE(pxtest::Exists("/should-not-exist"));
  EXPECT_EQ(1, commands::UnknownCount());
  commands::ClearRecorded();  // this test expects the unknown command: clear before teardown checks
  EXPECT_EQ(0, commands::UnknownCount());
}

// A null command returns 0.
TEST(CommandRunner, NullCommandReportsNoShell) { EXPECT_EQ(0, System(nullptr)); }
