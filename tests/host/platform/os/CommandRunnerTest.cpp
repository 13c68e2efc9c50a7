// The command runner never executes anything on the host.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"

using namespace pxos;

TEST(CommandRunner, FakesAnswerAndEverythingIsRecorded) {
  // The command is the longer fake's exact text, so that fake answers even though the shorter fake
  // also matches it.
  commands::InstallFake("/usr/bin/mfgmode.sh", [](const std::string&) { return commands::ExitStatus(1); });
  commands::InstallFake("/usr/bin/mfgmode.sh 1", [](const std::string&) { return commands::ExitStatus(0); });
  EXPECT_EQ(commands::ExitStatus(0), System("/usr/bin/mfgmode.sh 1"));  // longest prefix wins
  EXPECT_EQ(commands::ExitStatus(1), System("/usr/bin/mfgmode.sh 0"));
  EXPECT_EQ((std::vector<std::string>{"/usr/bin/mfgmode.sh 1", "/usr/bin/mfgmode.sh 0"}), commands::Recorded());
  EXPECT_EQ(0, commands::UnknownCount());
}

TEST(CommandRunner, UnknownCommandIsNotRunAndIsCounted) {
  const std::string marker = pxtest::Root() + "/should-not-exist";
  // An unfaked command returns -1 and creates nothing under the device root. It is counted until
  // ClearRecorded resets the count.
  EXPECT_EQ(-1, System(("touch " + marker).c_str()));
  EXPECT_FALSE(pxtest::Exists("/should-not-exist"));
  EXPECT_EQ(1, commands::UnknownCount());
  commands::ClearRecorded();  // this test expects the unknown command: clear before teardown checks
  EXPECT_EQ(0, commands::UnknownCount());
}

// A null command gets 0, not -1.
TEST(CommandRunner, NullCommandReportsNoShell) { EXPECT_EQ(0, System(nullptr)); }

TEST(CommandRunner, SpawnedProgramsAreAnsweredByFakes) {
  // The fake is keyed on the program path, and its exit status becomes the spawned process's wait
  // status.
  commands::InstallFake("/usr/bin/player", [](const std::string&) { return commands::ExitStatus(3); });
  char arg0[] = "player", arg1[] = "test.swf";
  char* argv[] = {arg0, arg1, nullptr};
  int pid = SpawnProcess("/usr/bin/player", argv);
  ASSERT_GT(pid, 0);
  int status = 0;
  EXPECT_EQ(pid, WaitProcess(pid, &status));
  EXPECT_EQ(commands::ExitStatus(3), status);
  // A process id can be waited on once; a second wait returns -1.
  EXPECT_EQ(-1, WaitProcess(pid, &status));  // reaped once
  // The record is the path followed by argv[1] onward, joined with spaces; argv[0] is left out.
  EXPECT_EQ((std::vector<std::string>{"/usr/bin/player test.swf"}), commands::Recorded());
}
