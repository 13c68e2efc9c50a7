// Recursive file operations of CFileUtils, on real files in the device root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include <SparvoJSON/FileUtils.h>
#include <SparvoJSON/TesselInterface.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
using pxtest::ModeOf;

using pxtest::IsDir;

// Byte i is i*7+3 cut to a char, so the values wrap and repeat; at i = 219 the sum is 1536, whose
// low byte is zero, so the 700-byte pattern holds NUL bytes and a copy that stopped at one would
// not compare equal.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}
}  // namespace

TEST(FileUtils, MkPath) {
  char relative[] = "/PX/mk/a/b/c.txt";
  // With true the last part, c.txt, is taken as a file name and not made; MkPath may edit the
  // buffer while it walks, but it must read as given afterwards.
  EXPECT_TRUE(CFileUtils::MkPath(relative, true));
  EXPECT_STREQ("/PX/mk/a/b/c.txt", relative);  // restored
  EXPECT_TRUE(IsDir("/PX/mk/a/b"));
  EXPECT_FALSE(pxtest::Exists("/PX/mk/a/b/c.txt"));
  // Folders MkPath makes are expected to carry mode 0700.
  EXPECT_EQ(0700, ModeOf("/PX/mk/a"));
  // With false every part becomes a folder, the last one included, even one named like a file.
  EXPECT_TRUE(CFileUtils::MkPath(relative, false));
  EXPECT_TRUE(IsDir("/PX/mk/a/b/c.txt"));

  char absolute[] = "/x/y";  // creates /x and /x/y, never an empty name
  EXPECT_TRUE(CFileUtils::MkPath(absolute, false));
  EXPECT_TRUE(IsDir("/x/y"));

  pxtest::WriteFile("/PX/mk/file", "");
  char blocked[] = "/PX/mk/file/sub/x";
  // A plain file partway down the path stops the walk: the call fails and the buffer is still
  // restored.
  EXPECT_FALSE(CFileUtils::MkPath(blocked, true));
  EXPECT_STREQ("/PX/mk/file/sub/x", blocked);
  // An empty path and a null pointer both fail without making anything.
  char empty[] = "";
  EXPECT_FALSE(CFileUtils::MkPath(empty, false));
  EXPECT_FALSE(CFileUtils::MkPath(nullptr, false));
}

TEST(FileUtils, TouchAndEmptiness) {
  pxtest::WriteFile("/PX/t/keep", "content");
  // Touching an existing file keeps its content; a missing file is made, but a folder or a missing
  // parent folder is refused.
  EXPECT_TRUE(CFileUtils::Touch("/PX/t/keep"));
  EXPECT_EQ("content", pxtest::ReadFile("/PX/t/keep"));
  EXPECT_TRUE(CFileUtils::Touch("/PX/t/new"));
  EXPECT_TRUE(pxtest::Exists("/PX/t/new"));
  EXPECT_FALSE(CFileUtils::Touch("/PX/t"));
  EXPECT_FALSE(CFileUtils::Touch("/PX/none/x"));

  pxtest::MakeDirs("/PX/e");
  EXPECT_TRUE(CFileUtils::IsDirEmpty("/PX/e"));
  // A missing folder reads as empty, the same as a folder with no entries.
  EXPECT_TRUE(CFileUtils::IsDirEmpty("/PX/missing"));
  EXPECT_FALSE(CFileUtils::IsDirEmpty("/PX/t"));
}

TEST(FileUtils, RecursiveCopy) {
  pxtest::WriteFile("/PX/src/a.txt", "A");
  pxtest::WriteFile("/PX/src/sub/b.bin", Pattern(700));
  pxtest::MakeDirs("/PX/src/sub/emptydir");
  // The copy takes in the small file, the 700-byte binary and the empty folder; running it again
  // over the finished copy must also succeed.
  EXPECT_TRUE(CFileUtils::RecursiveCopy("/PX/src", "/PX/dst"));
  EXPECT_EQ("A", pxtest::ReadFile("/PX/dst/a.txt"));
  EXPECT_EQ(Pattern(700), pxtest::ReadFile("/PX/dst/sub/b.bin"));
  EXPECT_TRUE(IsDir("/PX/dst/sub/emptydir"));
  EXPECT_TRUE(CFileUtils::RecursiveCopy("/PX/src", "/PX/dst"));  // over an existing copy

  // A file into an existing folder lands at folder/name; otherwise at the target itself.
  pxtest::MakeDirs("/PX/into");
  EXPECT_TRUE(CFileUtils::RecursiveCopy("/PX/src/a.txt", "/PX/into"));
  EXPECT_EQ("A", pxtest::ReadFile("/PX/into/a.txt"));
  EXPECT_TRUE(CFileUtils::RecursiveCopy("/PX/src/a.txt", "/PX/into/renamed"));
  EXPECT_EQ("A", pxtest::ReadFile("/PX/into/renamed"));

  // Failures are reported in the captured debug text with no trailing newline: a missing source
  // fails at the stat, and a target whose parent folders are missing fails when its folder is
  // made.
  Host::ClearCapturedDebug();
  EXPECT_FALSE(CFileUtils::RecursiveCopy("/PX/none", "/PX/x"));
  EXPECT_EQ("cp -r: failed to stat /PX/none.", Host::CapturedDebugText());
  Host::ClearCapturedDebug();
  EXPECT_FALSE(CFileUtils::RecursiveCopy("/PX/src", "/PX/no/such/parent"));
  EXPECT_EQ("cp -r: failed mkdir -p /PX/no/such/parent.", Host::CapturedDebugText());
}

TEST(FileUtils, RecursiveRmKeepsTheFolder) {
  pxtest::WriteFile("/PX/rm/a", "1");
  pxtest::WriteFile("/PX/rm/sub/deeper/b", "2");
  // A read-only file deep below is still removed, and the folder passed in stays, emptied.
  chmod(pxtest::Host("/PX/rm/sub/deeper/b").c_str(), 0444);
  EXPECT_TRUE(CFileUtils::RecursiveRm("/PX/rm"));
  EXPECT_TRUE(IsDir("/PX/rm"));
  EXPECT_TRUE(CFileUtils::IsDirEmpty("/PX/rm"));
  pxtest::WriteFile("/PX/rm/f", "1");
  EXPECT_TRUE(CFileUtils::RecursiveRm("/PX/rm/f"));
  EXPECT_FALSE(pxtest::Exists("/PX/rm/f"));
  EXPECT_FALSE(CFileUtils::RecursiveRm("/PX/rm/missing"));
}

TEST(FileUtils, RecursiveRmRemovesLinksNotWhatTheyPointTo) {
  pxtest::WriteFile("/PX/outside/precious", "keep me");
  pxtest::WriteFile("/PX/outside/readonly", "");
  chmod(pxtest::Host("/PX/outside/readonly").c_str(), 0444);
  pxtest::MakeDirs("/PX/tree");
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/outside").c_str(), pxtest::Host("/PX/tree/link").c_str()));
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/outside/readonly").c_str(), pxtest::Host("/PX/tree/flink").c_str()));
  // The links in the tree go as plain entries: neither the folder nor the read-only file they
  // point to is entered, emptied or given a new mode.
  EXPECT_TRUE(CFileUtils::RecursiveRm("/PX/tree"));
  EXPECT_TRUE(CFileUtils::IsDirEmpty("/PX/tree"));
  EXPECT_EQ("keep me", pxtest::ReadFile("/PX/outside/precious"));
  EXPECT_EQ(0444, ModeOf("/PX/outside/readonly"));

  // The tree named by a link: the link goes, what it points to stays whole.
  for (const char* named : {"/PX/top", "/PX/top/"}) {
    // The link is made anew each pass; with a trailing slash the name resolves through the link,
    // yet only the link itself must go.
    ASSERT_EQ(0, symlink(pxtest::Host("/PX/outside").c_str(), pxtest::Host("/PX/top").c_str()));
    EXPECT_TRUE(CFileUtils::RecursiveRm(named)) << named;
    EXPECT_FALSE(pxtest::Exists("/PX/top")) << named;
    EXPECT_EQ("keep me", pxtest::ReadFile("/PX/outside/precious")) << named;
  }
}

TEST(FileUtils, GetDirSize) {
  pxtest::WriteFile("/PX/sz/a", std::string(100, 'a'));
  pxtest::WriteFile("/PX/sz/s/b", std::string(23, 'b'));
  pxtest::MakeDirs("/PX/sz/s/t");
  // Only file bytes count: 100 + 23 = 123, the empty folder t adds nothing; a file path gives its
  // own size and a missing path 0.
  EXPECT_EQ(123u, CFileUtils::GetDirSize("/PX/sz"));
  EXPECT_EQ(100u, CFileUtils::GetDirSize("/PX/sz/a"));
  EXPECT_EQ(0u, CFileUtils::GetDirSize("/PX/missing"));
  // A dangling entry is reported and counts nothing; the walk goes on.
  ASSERT_EQ(0, symlink("/nonexistent-target", pxtest::Host("/PX/sz/dangling").c_str()));
  Host::ClearCapturedDebug();
  EXPECT_EQ(123u, CFileUtils::GetDirSize("/PX/sz"));
  EXPECT_EQ("dir size: failed to stat /PX/sz/dangling.", Host::CapturedDebugText());
  // A linked folder is not below: one back up the tree, one to a folder elsewhere count nothing.
  pxtest::WriteFile("/PX/elsewhere/big", std::string(1000, 'e'));
  ASSERT_EQ(0, symlink("..", pxtest::Host("/PX/sz/s/up").c_str()));
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/elsewhere").c_str(), pxtest::Host("/PX/sz/away").c_str()));
  // Following either link would change the total: up leads back to /PX/sz and would loop, away
  // would add its 1000 bytes for 1123.
  EXPECT_EQ(123u, CFileUtils::GetDirSize("/PX/sz"));
}
