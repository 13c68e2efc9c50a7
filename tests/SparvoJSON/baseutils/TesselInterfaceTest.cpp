// The CTesselInterface wrappers, on real files in the device root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <string>

#include <SparvoJSON/FileUtils.h>
#include <SparvoJSON/TesselInterface.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
using pxtest::ModeOf;

// Byte i is the low eight bits of i*7+3, so the content changes from byte to byte and holds zero
// bytes (i = 219 gives 0). A copy that stopped at a zero byte would then not match.
std::string InterfacePattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

// Gathers the names a directory stream yields into a set, so order does not matter. Each name from
// ReadDir is copied, then handed back with Free. A folder OpenDir refuses gives an empty set.
std::set<std::string> Entries(const char* folder) {
  std::set<std::string> names;
  tDirStream* dir = CTesselInterface::OpenDir(folder, true, nullptr, 0);
  if (dir == nullptr) return names;
  for (char* n = CTesselInterface::ReadDir(dir); n != nullptr; n = CTesselInterface::ReadDir(dir)) {
    names.insert(n);
    CTesselInterface::Free(n);
  }
  CTesselInterface::CloseDir(dir);
  return names;
}
}  // namespace

TEST(TesselInterface, StatKindsAndSizes) {
  pxtest::WriteFile("/PX/t/f", "12345");
  // The kind and size fields show what each call found: kind 1 for a regular file and kind 2 for a
  // folder.
  tStatLite st{0, 0};
  ASSERT_TRUE(CTesselInterface::Stat("/PX/t/f", &st, false));
  EXPECT_EQ(1u, st.kind);
  EXPECT_EQ(5u, st.size);
  ASSERT_TRUE(CTesselInterface::Stat("/PX/t", &st, true));
  EXPECT_EQ(2u, st.kind);
  // A missing path and a null path both make Stat return false.
  EXPECT_FALSE(CTesselInterface::Stat("/PX/t/missing", &st, false));
  EXPECT_FALSE(CTesselInterface::Stat(nullptr, &st, false));

  // A file beyond 4 GiB (sparse) still stats: its size is the low 32 bits, also in a folder sum.
  pxtest::WriteFile("/PX/big/image", "");
  // Truncating an empty file to 2^32 + 7 bytes makes it sparse, so the test needs no 4 GiB of
  // disk.
  ASSERT_EQ(0, truncate(pxtest::Host("/PX/big/image").c_str(), (off_t{1} << 32) + 7));
  ASSERT_TRUE(CTesselInterface::Stat("/PX/big/image", &st, false));
  EXPECT_EQ(1u, st.kind);
  EXPECT_EQ(7u, st.size);
  // The folder holds only this file, so its sum is that file's low 32 bits: 7.
  EXPECT_EQ(7u, CFileUtils::GetDirSize("/PX/big"));
}

TEST(TesselInterface, CpFile) {
  std::string data = InterfacePattern(1300);  // 512 + 512 + 276
  pxtest::WriteFile("/PX/c/src", data);
  pxtest::WriteFile("/PX/c/empty", "");
  EXPECT_TRUE(CTesselInterface::CpFile("/PX/c/src", "/PX/c/dst", false));
  EXPECT_EQ(data, pxtest::ReadFile("/PX/c/dst"));
  // An empty source still creates the target, with no bytes in it.
  EXPECT_TRUE(CTesselInterface::CpFile("/PX/c/empty", "/PX/c/dst2", false));
  EXPECT_TRUE(pxtest::Exists("/PX/c/dst2"));
  EXPECT_EQ("", pxtest::ReadFile("/PX/c/dst2"));

  // A read-only target: refused without overwrite, made writable and replaced with it.
  pxtest::WriteFile("/PX/c/ro", "old");
  chmod(pxtest::Host("/PX/c/ro").c_str(), 0444);
  EXPECT_FALSE(CTesselInterface::CpFile("/PX/c/src", "/PX/c/ro", false));
  EXPECT_EQ("old", pxtest::ReadFile("/PX/c/ro"));
  EXPECT_TRUE(CTesselInterface::CpFile("/PX/c/src", "/PX/c/ro", true));
  EXPECT_EQ(data, pxtest::ReadFile("/PX/c/ro"));
  // The replaced file ends at 0644, not at the 0444 it had before the copy.
  EXPECT_EQ(0644, ModeOf("/PX/c/ro"));

  // A folder target, a missing source (target kept), a file onto itself (not emptied).
  pxtest::MakeDirs("/PX/c/dir");
  // A folder as target is refused even with overwrite.
  EXPECT_FALSE(CTesselInterface::CpFile("/PX/c/src", "/PX/c/dir", true));
  EXPECT_FALSE(CTesselInterface::CpFile("/PX/c/missing", "/PX/c/dst", true));
  EXPECT_EQ(data, pxtest::ReadFile("/PX/c/dst"));
  // Copying a file onto itself fails before the target is truncated, so the source keeps all 1300
  // bytes.
  EXPECT_FALSE(CTesselInterface::CpFile("/PX/c/src", "/PX/c/src", true));
  EXPECT_EQ(data, pxtest::ReadFile("/PX/c/src"));
}

TEST(TesselInterface, FilesFoldersAndWritability) {
  EXPECT_TRUE(CTesselInterface::MkDir("/PX/m"));
  // A new folder gets mode 0700, and making it again succeeds.
  EXPECT_EQ(0700, ModeOf("/PX/m"));
  EXPECT_TRUE(CTesselInterface::MkDir("/PX/m"));  // already there
  pxtest::WriteFile("/PX/m/file", "x");
  EXPECT_FALSE(CTesselInterface::MkDir("/PX/m/file"));  // a file is no folder
  // MkDir makes no parents: a missing /PX/none fails the call.
  EXPECT_FALSE(CTesselInterface::MkDir("/PX/none/deeper"));

  chmod(pxtest::Host("/PX/m/file").c_str(), 0400);
  // MakeWritable takes 0400 to 0600, adding the owner's write bit, and fails on a missing file.
  EXPECT_TRUE(MakeWritable("/PX/m/file"));
  EXPECT_EQ(0600, ModeOf("/PX/m/file"));
  EXPECT_FALSE(MakeWritable("/PX/m/missing"));

  EXPECT_FALSE(CTesselInterface::RmFile("/PX/m/file", true));  // update-only removes nothing
  EXPECT_TRUE(pxtest::Exists("/PX/m/file"));
  EXPECT_TRUE(CTesselInterface::RmFile("/PX/m/file", false));
  EXPECT_FALSE(pxtest::Exists("/PX/m/file"));
  // A second removal of the same file reports failure.
  EXPECT_FALSE(CTesselInterface::RmFile("/PX/m/file", false));
  // RmDir succeeds on the folder once its only file is gone.
  EXPECT_TRUE(CTesselInterface::RmDir("/PX/m"));
  EXPECT_FALSE(pxtest::Exists("/PX/m"));
}

TEST(TesselInterface, DirectoryStreams) {
  pxtest::WriteFile("/PX/d/a", "");
  pxtest::MakeDirs("/PX/d/b");
  EXPECT_EQ((std::set<std::string>{"a", "b"}), Entries("/PX/d"));
  // OpenDir gives null for a file, a missing path and a null path.
  EXPECT_EQ(nullptr, CTesselInterface::OpenDir("/PX/d/a", true, nullptr, 0));
  EXPECT_EQ(nullptr, CTesselInterface::OpenDir("/PX/d/none", true, nullptr, 0));
  EXPECT_EQ(nullptr, CTesselInterface::OpenDir(nullptr, true, nullptr, 0));
  // CloseDir and Free both take null without failing.
  CTesselInterface::CloseDir(nullptr);
  CTesselInterface::Free(nullptr);
}

TEST(TesselInterface, TraceAndAssert) {
  // Clearing first means only this test's lines are counted below.
  Host::ClearCapturedDebug();
  CTesselInterface::Trace("n=%d", 5);
  CTesselInterface::Assert(true, "quiet");
  CTesselInterface::Assert(false, "broken thing");
  auto lines = Host::CapturedDebug();
  // Assert(true) logs nothing, so only two lines are captured. Trace adds no newline, while a
  // failed Assert prefixes "ASSERT: " and ends in one.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(1024, lines[0].module);
  EXPECT_EQ(1, lines[0].level);
  EXPECT_EQ("n=5", lines[0].text);
  EXPECT_EQ("ASSERT: broken thing\n", lines[1].text);

  char buf[8];
  // As with snprintf, the return is the full length (11) while only 7 characters and a terminator
  // fit in the 8-byte buffer.
  EXPECT_EQ(11, CTesselInterface::SNPrintF(buf, sizeof(buf), "%s", "hello world"));
  EXPECT_STREQ("hello w", buf);
}
