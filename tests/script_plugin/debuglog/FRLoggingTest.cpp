// PX.FRLogging: lines at their levels through the plug-in's debug object, and the log level
// kept in "/var/loglevel" before the process takes it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

#include "../../common/WriterKinds.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace {
const std::string kLevelFile = "/var/loglevel";
namespace Host = Plovix::Tessel::Host;

class PluginFRLogging : public PluginTest {
 protected:
  std::string Call(const std::string& method, std::vector<void*> args = {}) {
    HostCounts before = CountsOf(host);
    before.values -= args.size();
    return CallAndDescribe("PX.FRLogging", method, args, before);
  }
};
}  // namespace

TEST_F(PluginFRLogging, LinesGoOutAtTheirLevels) {
  Host::ClearCapturedDebug();
  const struct {
    const char* method;
    int level;
  } methods[] = {{"LogError", 1}, {"LogWarning", 2}, {"LogInfo", 3}, {"LogVerbose", 5}};
  for (const auto& m : methods) EXPECT_EQ("<unset>", Call(m.method, {host.String(std::string("from ") + m.method)}));
  Call("LogError");  // no text: no line
  const std::vector<Host::DebugLine> lines = Host::CapturedDebug();
  ASSERT_EQ(4u, lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(0x200, lines[i].module);
    EXPECT_EQ(methods[i].level, lines[i].level);
    EXPECT_EQ(std::string("from ") + methods[i].method + "\n", lines[i].text);
  }
}

TEST_F(PluginFRLogging, SetLogLevelWritesTheFileThenTheMasterLevel) {
  const std::string before = pxtest::ReadFile(kLevelFile);
  const std::string level = Call("GetLogLevel");
  for (int outOfRange : {0, 6, -1}) {
    Host::ClearCapturedDebug();
    EXPECT_EQ("<unset>", Call("SetLogLevel", {host.Int(outOfRange)}));
    EXPECT_EQ(
        "log level (" + std::to_string(outOfRange) + ") out of range at function SetLogLevel, valid range is [1, 5] \n",
        Host::CapturedDebugText());
    EXPECT_EQ(before, pxtest::ReadFile(kLevelFile));
    EXPECT_EQ(level, Call("GetLogLevel"));
  }
  Call("SetLogLevel");
  EXPECT_EQ(before, pxtest::ReadFile(kLevelFile));

  Call("SetLogLevel", {host.Int(4)});
  EXPECT_EQ("4\n", pxtest::ReadFile(kLevelFile));
  EXPECT_EQ("4", Call("GetLogLevel"));
  Call("SetLogLevel", {host.Int(1)});
  EXPECT_EQ("1\n", pxtest::ReadFile(kLevelFile));
  EXPECT_EQ("1", Call("GetLogLevel"));
}

TEST_F(PluginFRLogging, VerboseLinesOnlyWhenTheMasterLevelAdmitsThem) {
  Call("SetLogLevel", {host.Int(4)});
  Host::ClearCapturedDebug();
  Call("LogVerbose", {host.String("hidden")});
  Call("LogInfo", {host.String("info")});
  Call("SetLogLevel", {host.Int(5)});
  Call("LogVerbose", {host.String("shown")});
  EXPECT_EQ("info\nshown\n", Host::CapturedDebugText());
}

TEST_F(PluginFRLogging, AnUnwritableLevelFileLeavesTheLevel) {
  pxtest::RemoveAll(kLevelFile);
  pxtest::MakeDirs(kLevelFile);
  const std::string level = Call("GetLogLevel");
  Host::ClearCapturedDebug();
  Call("SetLogLevel", {host.Int(2)});
  EXPECT_EQ("Can't open log level file at /var/loglevel \n", Host::CapturedDebugText());
  EXPECT_EQ(level, Call("GetLogLevel"));

  // A file that opens but takes no byte (past the process's file size limit): the level is not
  // taken either. In a child: the limit is the process's.
  pxtest::RemoveAll(kLevelFile);
  const int answer = pxtest::InBoundedChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit none = {0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 2;
    Host::ClearCapturedDebug();
    Call("SetLogLevel", {host.Int(2)});
    const bool reported =
        Host::CapturedDebugText() == "Can't set loglevel, fprintf(...) error, errno=27 (File too large)\n";
    return reported && Call("GetLogLevel") == level ? 0 : 1;
  });
  EXPECT_EQ(0, answer);
}

// Only a regular file (or none) at the level file's name is written: anything else fails as a
// file that does not open, at once, and is left where it was; the level stays.
TEST_F(PluginFRLogging, OnlyARegularLevelFileIsWrittenAndNothingElseBlocks) {
  const std::string level = Call("GetLogLevel");
  const pxtest::Writer writer = {"SetLogLevel",
                                 kLevelFile,
                                 [&] {
                                   Host::ClearCapturedDebug();
                                   Call("SetLogLevel", {host.Int(2)});
                                   const std::string text = Host::CapturedDebugText();
                                   if (text.empty()) return Call("GetLogLevel") == "2" ? 0 : 2;
                                   const bool refused = text == "Can't open log level file at /var/loglevel \n";
                                   return refused && Call("GetLogLevel") == level ? 1 : 2;
                                 },
                                 0,
                                 1,
                                 [](bool) { return pxtest::RegularWith(kLevelFile, "2\n"); }};
  pxtest::ExpectOnlyARegularFileIsWritten(writer);
}
