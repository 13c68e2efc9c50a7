// PX.File's class functions on the device root: path questions and removal as one table,
// folder listings in the order python3's os.listdir sees, the atomic copy, free space.
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <cstdio>
#include <string>

#include "DeviceRootEnvironment.h"
#include "PluginFixture.h"

namespace {
// A logical device path: the plugin takes it as it is, while host tools such as python3 get it
// through pxtest::Host.
const std::string kData = "/PX/Bulk/Data";

class PluginFileFunctions : public PluginTest {
 protected:
  // Takes the host's counts before any argument string is made and hands them to CallAndDescribe
  // with the strings, so the strings made here fall inside what the call is measured against.
  std::string Call(const std::string& method, const std::vector<std::string>& args) {
    const HostCounts before = CountsOf(host);
    std::vector<void*> values;
    for (const std::string& a : args) values.push_back(host.String(a));
    return CallAndDescribe("PX.File", method, values, before);
  }
};

// python3's os.listdir of a device folder as compact JSON.
std::string PythonListdir(const std::string& logical) {
  // The separators argument makes json.dumps print no spaces, so the text can match the plugin's
  // listing as a whole string.
  const std::string command = std::string(PYTHON3) +
                              " -c 'import json,os,sys; print(json.dumps(os.listdir(sys.argv[1]),"
                              "separators=(\",\",\":\")))' " +
                              pxtest::Host(logical);
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n;
  while (pipe != nullptr && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  if (pipe != nullptr) pclose(pipe);
  // print ends with one newline, which the plugin's text has not.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
}  // namespace

// Each path is asked all three questions; with no argument isfile and isdir answer "false", while
// exists reports a bad argument.
TEST_F(PluginFileFunctions, PathQuestionsAndRemoval) {
  pxtest::WriteFile(kData + "/file.txt", "x");
  pxtest::MakeDirs(kData + "/folder");
  struct Case {
    std::vector<std::string> args;
    const char *isfile, *isdir, *exists;
  } cases[] = {
      {{kData + "/file.txt"}, "true", "false", "true"},
      {{kData + "/folder"}, "false", "true", "true"},
      {{kData + "/missing"}, "false", "false", "false"},
      {{}, "false", "false", "<bad-argument>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no argument)" : c.args[0]);
    EXPECT_EQ(c.isfile, Call("isfile", c.args));
    EXPECT_EQ(c.isdir, Call("isdir", c.args));
    EXPECT_EQ(c.exists, Call("exists", c.args));
  }
  // rm answers "true" once and "false" once the file is gone; a folder is never removed.
  EXPECT_EQ("true", Call("rm", {kData + "/file.txt"}));
  EXPECT_FALSE(pxtest::Exists(kData + "/file.txt"));
  EXPECT_EQ("false", Call("rm", {kData + "/file.txt"}));
  EXPECT_EQ("false", Call("rm", {kData + "/folder"}));  // files only
  EXPECT_TRUE(pxtest::IsDir(kData + "/folder"));
  EXPECT_EQ("<bad-argument>", Call("rm", {}));
}

TEST_F(PluginFileFunctions, ListdirInTheFolderOwnOrder) {
  const std::string folder = kData + "/list";
  pxtest::MakeDirs(folder + "/sub");
  for (const char* name : {"zeta", "alpha", "mid.json", "B", "a b", ".hidden", "0", "longer-name-than-most.txt"}) {
    pxtest::WriteFile(folder + "/" + name, name);
  }
  // The order must equal os.listdir's for names with a space, a dot, upper case and a digit, with
  // the subfolder listed and "." left out.
  const std::string listed = Call("listdir", {folder});
  EXPECT_EQ(PythonListdir(folder), listed);
  EXPECT_NE(std::string::npos, listed.find("\"sub\""));
  EXPECT_EQ(std::string::npos, listed.find("\".\""));
  EXPECT_EQ(0u, host.LiveObjects());

  pxtest::MakeDirs(kData + "/empty");
  EXPECT_EQ("[]", Call("listdir", {kData + "/empty"}));
  // A missing path and a plain file both give a bad argument rather than an empty list.
  EXPECT_EQ("<bad-argument>", Call("listdir", {kData + "/missing"}));
  EXPECT_EQ("<bad-argument>", Call("listdir", {folder + "/zeta"}));  // a plain file
  EXPECT_EQ("<bad-argument>", Call("listdir", {}));
}

TEST_F(PluginFileFunctions, CopyAtomicAndFreeSpace) {
  pxtest::WriteFile(kData + "/from.txt", "payload\n");
  pxtest::WriteFile(kData + "/to.txt", "older and longer content\n");
  // The shorter source replaces the longer content whole; a missing source answers "false" and
  // leaves it.
  EXPECT_EQ("true", Call("copyatomic", {kData + "/from.txt", kData + "/to.txt"}));
  EXPECT_EQ("payload\n", pxtest::ReadFile(kData + "/to.txt"));
  EXPECT_EQ("false", Call("copyatomic", {kData + "/missing", kData + "/to.txt"}));
  EXPECT_EQ("payload\n", pxtest::ReadFile(kData + "/to.txt"));
  EXPECT_EQ("<bad-argument>", Call("copyatomic", {kData + "/from.txt"}));

  void* result = host.Call("PX.File", "getbulkfreebytes");
  EXPECT_EQ(pxscript::Kind::Double, host.KindOf(result));
  struct statvfs st;
  ASSERT_EQ(0, statvfs(pxtest::Root().c_str(), &st));
  EXPECT_GT(host.DoubleOf(result), 0.0);
  // The free bytes are bounded by the size of the file system holding the device root: 1,000,000
  // blocks of 4,096 bytes allow at most 4,096,000,000.
  EXPECT_LE(host.DoubleOf(result), static_cast<double>(st.f_blocks) * st.f_frsize);
  host.Release(result);
}
