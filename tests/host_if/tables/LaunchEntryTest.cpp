// Program launching through the host's command runner: recorded command lines, scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPlayer.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"

namespace cmd = pxos::commands;

namespace {
FI_Text Narrow(const char* s) { return FI_Text{s, 0, static_cast<int>(std::char_traits<char>::length(s))}; }
}  // namespace

TEST(LaunchEntry, RecordedLinesAndScriptedResults) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  MM_Object* m = &player.mMovie;
  cmd::ClearRecorded();
  cmd::InstallFake("/usr/bin/viewer", [](const std::string&) { return cmd::ExitStatus(0); });
  // The scripted answer of a program that cannot be executed.
  cmd::InstallFake("/nonexistent/prog", [](const std::string&) { return cmd::ExitStatus(127); });

  FI_Text prog = Narrow("/usr/bin/viewer");
  FI_Text arg1 = Narrow("--file=/PX/a b");
  const unsigned short wide[] = {'-', 'v', 0x141, 0};  // narrowed to low bytes
  FI_Text arg2{wide, 2, 3};
  const FI_Text* args[] = {&prog, &arg1, &arg2};
  EXPECT_EQ(1, t.Launch(m, 3, args, nullptr, 0));

  FI_Text missing = Narrow("/nonexistent/prog");
  const FI_Text* missingArgs[] = {&missing};
  EXPECT_EQ(0, t.Launch(m, 1, missingArgs, nullptr, 0));

  const FI_Text* cut[] = {&prog, nullptr, &arg1};  // a null text ends the vector
  EXPECT_EQ(1, t.Launch(m, 3, cut, nullptr, 0));
  FI_Text shortened{"/usr/bin/viewerXYZ", 0, 15};  // no more than its length
  const FI_Text* shortArgs[] = {&shortened};
  EXPECT_EQ(1, t.Launch(m, 1, shortArgs, nullptr, 0));

  EXPECT_EQ((std::vector<std::string>{"/usr/bin/viewer --file=/PX/a b -vA", "/nonexistent/prog", "/usr/bin/viewer",
                                      "/usr/bin/viewer"}),
            cmd::Recorded());
  EXPECT_EQ(0, t.Launch(m, 0, args, nullptr, 0));
  EXPECT_EQ(0, t.Launch(m, 2, nullptr, nullptr, 0));
  const FI_Text* none[] = {nullptr};
  EXPECT_EQ(0, t.Launch(m, 1, none, nullptr, 0));
  EXPECT_EQ(4u, cmd::Recorded().size());  // nothing started for those
  EXPECT_EQ(std::vector<std::string>(7, "SI_Launch\r\n"), player.mClient.mTraces);
  cmd::ClearFakes();
}

TEST(LaunchEntry, AProgramWithoutAScriptedAnswerIsNotStarted) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  FI_Text prog = Narrow("/bin/unscripted");
  const FI_Text* args[] = {&prog};
  EXPECT_EQ(0, player.mTables.device.Launch(&player.mMovie, 1, args, nullptr, 0));
  EXPECT_EQ(1, cmd::UnknownCount());
  cmd::ClearRecorded();  // the runner's report was expected here
}
