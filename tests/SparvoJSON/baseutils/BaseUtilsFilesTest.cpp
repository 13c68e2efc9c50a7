// File and folder services of BaseUtils, on real files in the device root; copies are
// checked against cp -r and diff -r, free space against statvfs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
BaseUtils* Utils() { return BaseUtils::Instance(); }

using pxtest::IsDir;

// Deterministic filler: i * 31 alone repeats every 256 bytes, and the i >> 7 term shifts the
// pattern every 128 bytes, so blocks of a copy are not interchangeable; the seed makes each file
// differ.
std::string SeededBytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 17 + (i >> 7)) & 0xFF);
  return s;
}

// Host tools run on the test's own files only.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Entry names as the file system returns them.
std::vector<std::string> DirectoryOrder(const std::string& logical) {
  // Reads the real folder behind the device path; a missing folder gives an empty list because the
  // loop condition checks dir before readdir.
  std::vector<std::string> names;
  DIR* dir = opendir(pxtest::Host(logical).c_str());
  while (dirent* e = dir != nullptr ? readdir(dir) : nullptr) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (dir != nullptr) closedir(dir);
  return names;
}

// The walk state handed to Collect through EnumFolder's data pointer.
struct Walk {
  std::vector<std::string> paths;
  size_t stopAfter = 0;  // 0: never stop
};

unsigned char Collect(Glib::ustring const& path, void* data) {
  Walk* walk = static_cast<Walk*>(data);
  walk->paths.push_back(path.raw());
  // Returning 0 asks EnumFolder to stop: with stopAfter 1, the first path makes size 1 >= 1, so
  // the walk ends after one entry.
  return walk->stopAfter != 0 && walk->paths.size() >= walk->stopAfter ? 0 : 1;
}

// A folder with files, an empty file, an empty folder and nested folders.
void MakeTree(const std::string& root) {
  pxtest::WriteFile(root + "/top.bin", SeededBytes(1300, 1));  // 512 + 512 + 276
  pxtest::WriteFile(root + "/empty.txt", "");
  pxtest::WriteFile(root + "/a/b.txt", "b");
  pxtest::WriteFile(root + "/a/deep/c.bin", SeededBytes(512, 2));
  pxtest::MakeDirs(root + "/hollow");
}
}  // namespace

// A trailing "/" still names the folder, and the empty path is neither a file nor a folder.
TEST(BaseUtilsFiles, ExistenceTests) {
  pxtest::WriteFile("/PX/e/file", "x");
  pxtest::MakeDirs("/PX/e/folder");
  struct Case {
    const char* path;
    bool exists, folder;
  } cases[] = {
      {"/PX/e/file", true, false},     {"/PX/e/folder", true, true}, {"/PX/e/folder/", true, true},
      {"/PX/e/missing", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.exists, Utils()->FileExists(c.path)) << c.path;
    EXPECT_EQ(c.folder, Utils()->FileIsDir(c.path)) << c.path;
    EXPECT_EQ(c.folder, Utils()->DirectoryExists(c.path)) << c.path;
  }
}

// Every missing level is made, a "." component is accepted, and a path running through a plain
// file fails.
TEST(BaseUtilsFiles, CreateDirectoryMakesEveryLevel) {
  EXPECT_TRUE(Utils()->CreateDirectory("/PX/cd/a/b/c"));
  EXPECT_TRUE(IsDir("/PX/cd/a/b/c"));
  EXPECT_TRUE(Utils()->CreateDirectory("/PX/cd/a/b/c/"));  // existing, trailing "/"
  EXPECT_TRUE(Utils()->CreateDirectory("/PX/cd/x/./y/"));
  EXPECT_TRUE(IsDir("/PX/cd/x/y"));
  pxtest::WriteFile("/PX/cd/file", "");
  EXPECT_FALSE(Utils()->CreateDirectory("/PX/cd/file/sub"));
  EXPECT_FALSE(Utils()->CreateDirectory(""));
}

TEST(BaseUtilsFiles, CreateFile) {
  pxtest::WriteFile("/PX/cf/old.txt", "content");
  // An existing file is emptied rather than refused, so CreateFile returns true with zero bytes
  // left.
  EXPECT_TRUE(Utils()->CreateFile("/PX/cf/old.txt"));
  EXPECT_TRUE(pxtest::Exists("/PX/cf/old.txt"));
  EXPECT_EQ("", pxtest::ReadFile("/PX/cf/old.txt"));

  EXPECT_TRUE(Utils()->CreateFile("/PX/cfa/b/c.txt"));  // /PX/cfa and /PX/cfa/b are made first
  EXPECT_TRUE(IsDir("/PX/cfa/b"));
  EXPECT_TRUE(pxtest::Exists("/PX/cfa/b/c.txt"));

  // The parent exists, and the name is taken by a folder: reported, false.
  pxtest::MakeDirs("/PX/cf/taken");
  Host::ClearCapturedAsserts();
  // The parent exists, so the failure is in creating the name itself, and the expected text is the
  // assert format: message, path, "\n", then the line suffix.
  EXPECT_FALSE(Utils()->CreateFile("/PX/cf/taken"));
  ASSERT_EQ(1u, Host::CapturedAsserts().size());
  EXPECT_EQ("failed to create file. /PX/cf/taken\n (line 135 in SparvoJSON/Src/BaseUtils)", Host::CapturedAsserts()[0]);

  // A parent that cannot be made: false without a report.
  pxtest::WriteFile("/PX/cf/plain", "");
  Host::ClearCapturedAsserts();
  // The parent chain runs through the plain file /PX/cf/plain, so making folders fails first and
  // no assert is raised.
  EXPECT_FALSE(Utils()->CreateFile("/PX/cf/plain/sub/x.txt"));
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

// A marker under /tmp is never made through a link planted at its name: the file it points to
// (or the one a dangling link would create) is left alone, and the failure is reported.
TEST(BaseUtilsFiles, CreateFileDoesNotFollowALinkAtTheName) {
  pxtest::WriteFile("/PX/Base/precious.txt", "keep me\n");
  pxtest::MakeDirs("/tmp");
  // One link points at an existing file, the other is dangling; in both cases nothing may be
  // written through it.
  for (const char* target : {"/PX/Base/precious.txt", "/PX/Base/made-by-link.txt"}) {
    pxtest::RemoveAll("/tmp/widgetin");
    // symlink takes real host paths, so both ends go through pxtest::Host.
    ASSERT_EQ(0, symlink(pxtest::Host(target).c_str(), pxtest::Host("/tmp/widgetin").c_str()));
    Host::ClearCapturedAsserts();
    EXPECT_FALSE(Utils()->CreateFile("/tmp/widgetin")) << target;
    EXPECT_EQ(1u, Host::CapturedAsserts().size());
  }
  EXPECT_EQ("keep me\n", pxtest::ReadFile("/PX/Base/precious.txt"));
  EXPECT_FALSE(pxtest::Exists("/PX/Base/made-by-link.txt"));
  // The marker itself, made and emptied as before.
  pxtest::RemoveAll("/tmp/widgetin");
  // With the link gone, the same name is made normally, and a later call empties the written "x"
  // again.
  EXPECT_TRUE(Utils()->CreateFile("/tmp/widgetin"));
  pxtest::WriteFile("/tmp/widgetin", "x");
  EXPECT_TRUE(Utils()->CreateFile("/tmp/widgetin"));
  EXPECT_EQ("", pxtest::ReadFile("/tmp/widgetin"));
}

TEST(BaseUtilsFiles, EnumFolderPassesFullPathsInDirectoryOrder) {
  pxtest::WriteFile("/PX/x/one.txt", "1");
  pxtest::WriteFile("/PX/x/two.txt", "2");
  pxtest::MakeDirs("/PX/x/sub");
  pxtest::MakeDirs("/PX/x/sub2");
  std::vector<std::string> expected;
  // Built from readdir order so the test does not assume EnumFolder sorts its entries.
  for (const auto& name : DirectoryOrder("/PX/x")) expected.push_back("/PX/x/" + name);

  // A trailing "/" must not produce a doubled slash in the passed paths, since both forms expect
  // the same list.
  for (const char* folder : {"/PX/x", "/PX/x/"}) {
    Walk walk;
    EXPECT_TRUE(Utils()->EnumFolder(folder, Collect, BaseUtils::kSelectAll, &walk));
    EXPECT_EQ(expected, walk.paths) << folder;
  }

  struct Case {
    uint32_t select;
    size_t count;
    const char* mustHold;  // a name the selection passes
  } cases[] = {
      {0, 2, "/PX/x/sub"}, {1, 2, "/PX/x/one.txt"}, {2, 4, "/PX/x/sub2"}, {3, 0, nullptr}, {0xFFFFFFFFu, 0, nullptr}};
  for (const auto& c : cases) {
    Walk walk;
    EXPECT_TRUE(Utils()->EnumFolder("/PX/x", Collect, static_cast<BaseUtils::tFileSelect>(c.select), &walk));
    EXPECT_EQ(c.count, walk.paths.size()) << c.select;
    if (c.mustHold != nullptr) {
      EXPECT_NE(walk.paths.end(), std::find(walk.paths.begin(), walk.paths.end(), c.mustHold)) << c.select;
    }
  }
}

TEST(BaseUtilsFiles, EnumFolderStopsAndFails) {
  pxtest::WriteFile("/PX/x/a", "");
  pxtest::WriteFile("/PX/x/b", "");
  pxtest::MakeDirs("/PX/empty");

  Walk first;
  first.stopAfter = 1;
  // Stopping early still counts as success, and the callback ran only once.
  EXPECT_TRUE(Utils()->EnumFolder("/PX/x", Collect, BaseUtils::kSelectAll, &first));
  EXPECT_EQ(1u, first.paths.size());

  Walk none;
  EXPECT_TRUE(Utils()->EnumFolder("/PX/empty", Collect, BaseUtils::kSelectAll, &none));
  // A missing folder, the empty path and a file all give false, while a null callback gives true
  // and collects nothing.
  EXPECT_FALSE(Utils()->EnumFolder("/PX/missing", Collect, BaseUtils::kSelectAll, &none));
  EXPECT_FALSE(Utils()->EnumFolder("", Collect, BaseUtils::kSelectAll, &none));
  EXPECT_FALSE(Utils()->EnumFolder("/PX/x/a", Collect, BaseUtils::kSelectAll, &none));  // a file
  EXPECT_TRUE(Utils()->EnumFolder("/PX/x", nullptr, BaseUtils::kSelectAll, &none));
  EXPECT_TRUE(none.paths.empty());

  // An entry whose status cannot be read (a dangling link) is not passed.
  ASSERT_EQ(0, symlink("/nowhere/at/all", pxtest::Host("/PX/x/dangling").c_str()));
  Walk walk;
  EXPECT_TRUE(Utils()->EnumFolder("/PX/x", Collect, BaseUtils::kSelectAll, &walk));
  EXPECT_EQ(2u, walk.paths.size());
}

TEST(BaseUtilsFiles, RMRemovesFilesAndTrees) {
  MakeTree("/PX/rm/tree");
  pxtest::WriteFile("/PX/rm/file", "x");
  EXPECT_TRUE(Utils()->RM("/PX/rm/tree"));
  EXPECT_FALSE(pxtest::Exists("/PX/rm/tree"));
  EXPECT_TRUE(Utils()->RM("/PX/rm/file"));
  EXPECT_FALSE(pxtest::Exists("/PX/rm/file"));
  // A path that is not there also reports true, and removing children leaves the parent /PX/rm in
  // place.
  EXPECT_TRUE(Utils()->RM("/PX/rm/missing"));  // always true
  EXPECT_TRUE(IsDir("/PX/rm"));
}

TEST(BaseUtilsFiles, RemovalTakesLinksNotWhatTheyPointTo) {
  pxtest::WriteFile("/PX/outside/keep.txt", "keep");
  pxtest::MakeDirs("/PX/outside/sub");
  pxtest::MakeDirs("/PX/rm/tree/inner");
  const std::string target = pxtest::Host("/PX/outside");
  // Two links, at the top and one level down, both pointing outside the tree being removed.
  ASSERT_EQ(0, symlink(target.c_str(), pxtest::Host("/PX/rm/tree/link").c_str()));
  ASSERT_EQ(0, symlink(target.c_str(), pxtest::Host("/PX/rm/tree/inner/link").c_str()));

  // RMDirs runs first, then RM on what is left; neither may descend through a link, which the
  // unchanged keep.txt and sub prove.
  EXPECT_TRUE(Utils()->RMDirs("/PX/rm/tree"));
  EXPECT_TRUE(Utils()->RM("/PX/rm/tree"));
  EXPECT_FALSE(pxtest::Exists("/PX/rm/tree"));
  EXPECT_EQ("keep", pxtest::ReadFile("/PX/outside/keep.txt"));
  EXPECT_TRUE(IsDir("/PX/outside/sub"));

  // Named itself, with or without a trailing "/", a link to a folder goes alone.
  for (const char* named : {"/PX/rm/top", "/PX/rm/top/", "/PX/rm/top//"}) {
    // The folder is remade each time since the previous pass removed its only entry.
    pxtest::MakeDirs("/PX/rm");
    ASSERT_EQ(0, symlink(target.c_str(), pxtest::Host("/PX/rm/top").c_str()));
    EXPECT_TRUE(Utils()->RM(named));
    EXPECT_FALSE(pxtest::Exists("/PX/rm/top")) << named;
    EXPECT_EQ("keep", pxtest::ReadFile("/PX/outside/keep.txt")) << named;
    EXPECT_TRUE(IsDir("/PX/outside/sub")) << named;
  }
}

TEST(BaseUtilsFiles, RMDirsKeepsTheTopFiles) {
  pxtest::WriteFile("/PX/rd/f.txt", "f");
  pxtest::WriteFile("/PX/rd/sub/g.txt", "g");
  pxtest::WriteFile("/PX/rd/sub/deeper/h.txt", "h");
  Host::ClearCapturedDebug();
  // Subfolders and their contents go, while files directly in the given folder stay, leaving only
  // f.txt.
  EXPECT_TRUE(Utils()->RMDirs("/PX/rd"));
  EXPECT_EQ(std::vector<std::string>{"f.txt"}, DirectoryOrder("/PX/rd"));
  EXPECT_EQ("f", pxtest::ReadFile("/PX/rd/f.txt"));
  const std::string trace = Host::CapturedDebugText();
  // The trace must start with the first walk's header at position 0, and each subfolder's path is
  // followed by its own header.
  EXPECT_EQ(0u, trace.find("in RMDirs\n/PX/rd\n")) << trace;
  EXPECT_NE(std::string::npos, trace.find("/PX/rd/sub/g.txt\n")) << trace;
  // Each subfolder is a walk of its own: it announces itself before its entries.
  EXPECT_NE(std::string::npos, trace.find("/PX/rd/sub\nin RMDirs\n/PX/rd/sub\n")) << trace;
  EXPECT_NE(std::string::npos, trace.find("/PX/rd/sub/deeper\nin RMDirs\n/PX/rd/sub/deeper\n/PX/rd/sub/deeper/h.txt\n"))
      << trace;
  // A missing folder still reports success.
  EXPECT_TRUE(Utils()->RMDirs("/PX/rd/missing"));
}

TEST(BaseUtilsFiles, RecursiveCopyMatchesCpR) {
  MakeTree("/PX/src");
  pxtest::WriteFile("/PX/dst/already.txt", "stays");
  // With an existing destination and a trailing "/", the source's contents are merged into it, so
  // already.txt survives next to the copy.
  EXPECT_TRUE(Utils()->RecursiveCopy("/PX/src", "/PX/dst/"));
  EXPECT_EQ("b", pxtest::ReadFile("/PX/dst/a/b.txt"));
  EXPECT_EQ("stays", pxtest::ReadFile("/PX/dst/already.txt"));
  // Removed so the destination holds only copied entries before comparing with the reference.
  pxtest::RemoveAll("/PX/dst/already.txt");

  const std::string reference = pxtest::Root() + "/reference";
  // cp -r into a path that does not exist yet makes the reference hold exactly the source's
  // contents; diff -r exits 0 only when the trees match, empty file and empty folder included.
  ASSERT_EQ(0, Shell("cp -r '" + pxtest::Host("/PX/src") + "' '" + reference + "'"));
  EXPECT_EQ(0, Shell("diff -r '" + reference + "' '" + pxtest::Host("/PX/dst") + "'"));

  // A destination that does not exist yet, given without the final "/".
  EXPECT_TRUE(Utils()->RecursiveCopy("/PX/src/", "/PX/new/copy"));
  EXPECT_EQ(0, Shell("diff -r '" + reference + "' '" + pxtest::Host("/PX/new/copy") + "'"));
}

TEST(BaseUtilsFiles, RecursiveCopyFailuresAreResults) {
  MakeTree("/PX/src");
  // A missing source fails before anything is made, so the destination folder is not created.
  EXPECT_FALSE(Utils()->RecursiveCopy("/PX/missing", "/PX/dst/"));
  EXPECT_FALSE(pxtest::Exists("/PX/dst"));
  EXPECT_FALSE(Utils()->RecursiveCopy("/PX/src/top.bin", "/PX/dst/"));  // not a folder
  pxtest::WriteFile("/PX/blocked", "");
  // The destination's parent is a plain file, so the copy cannot make it.
  EXPECT_FALSE(Utils()->RecursiveCopy("/PX/src", "/PX/blocked/"));

  // Into itself: everything but the destination is copied once, and the walk ends.
  EXPECT_TRUE(Utils()->RecursiveCopy("/PX/src", "/PX/src/inner/"));
  EXPECT_EQ("b", pxtest::ReadFile("/PX/src/inner/a/b.txt"));
  EXPECT_FALSE(pxtest::Exists("/PX/src/inner/inner"));

  // A link back up the tree is not followed round.
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/src").c_str(), pxtest::Host("/PX/src/a/up").c_str()));
  EXPECT_TRUE(Utils()->RecursiveCopy("/PX/src", "/PX/loop/"));
  EXPECT_EQ("b", pxtest::ReadFile("/PX/loop/a/b.txt"));
  // Had the link been followed, the copy would hold a/up/a and continue round the loop.
  EXPECT_FALSE(pxtest::Exists("/PX/loop/a/up/a"));
}

TEST(BaseUtilsFiles, CopyPNGFileIsByteExact) {
  const std::string bytes = SeededBytes(1300, 3);
  pxtest::WriteFile("/PX/cp/in.png", bytes);
  // The old 5000-byte target is longer than the 1300-byte source, so any leftover tail would make
  // cmp fail.
  pxtest::WriteFile("/PX/cp/out.png", std::string(5000, 'x'));  // longer: emptied first
  EXPECT_TRUE(Utils()->CopyPNGFile("/PX/cp/in.png", "/PX/cp/out.png"));
  EXPECT_EQ(0, Shell("cmp -s '" + pxtest::Host("/PX/cp/in.png") + "' '" + pxtest::Host("/PX/cp/out.png") + "'"));
  pxtest::WriteFile("/PX/cp/empty", "");
  // An empty source still yields a target that exists and is empty.
  EXPECT_TRUE(Utils()->CopyPNGFile("/PX/cp/empty", "/PX/cp/empty.copy"));
  EXPECT_TRUE(pxtest::Exists("/PX/cp/empty.copy"));
  EXPECT_EQ("", pxtest::ReadFile("/PX/cp/empty.copy"));
}

TEST(BaseUtilsFiles, CopiesFromAnUnreadableSourceLeaveTheTarget) {
  pxtest::WriteFile("/PX/cp/target", "precious");
  pxtest::MakeDirs("/PX/cp/folder");
  // A missing source, a folder and the empty path all fail for both copies, and the target keeps
  // its bytes.
  for (const char* source : {"/PX/cp/missing", "/PX/cp/folder", ""}) {
    EXPECT_FALSE(Utils()->CopyPNGFile(source, "/PX/cp/target")) << source;
    EXPECT_FALSE(Utils()->CopyAtomicFile(source, "/PX/cp/target")) << source;
    EXPECT_EQ("precious", pxtest::ReadFile("/PX/cp/target")) << source;
  }
  EXPECT_FALSE(Utils()->CopyPNGFile("/PX/cp/missing", "/PX/cp/new"));
  EXPECT_FALSE(pxtest::Exists("/PX/cp/new"));
  // The same file on both sides would be emptied by the copy.
  EXPECT_FALSE(Utils()->CopyPNGFile("/PX/cp/target", "/PX/cp/target"));
  EXPECT_EQ("precious", pxtest::ReadFile("/PX/cp/target"));
  EXPECT_TRUE(Utils()->CopyAtomicFile("/PX/cp/target", "/PX/cp/target"));
  EXPECT_EQ("precious", pxtest::ReadFile("/PX/cp/target"));
  // A destination that cannot be opened.
  EXPECT_FALSE(Utils()->CopyPNGFile("/PX/cp/target", "/PX/cp/nofolder/x"));
  EXPECT_FALSE(Utils()->CopyAtomicFile("/PX/cp/target", "/PX/cp/nofolder/x"));
}

TEST(BaseUtilsFiles, CopyAtomicFileReplacesWholeOrNothing) {
  const std::string bytes = SeededBytes(1300, 4);
  pxtest::WriteFile("/PX/ca/in", bytes);
  pxtest::WriteFile("/PX/ca/out", "old");
  EXPECT_TRUE(Utils()->CopyAtomicFile("/PX/ca/in", "/PX/ca/out"));
  EXPECT_EQ(bytes, pxtest::ReadFile("/PX/ca/out"));
  // No atomic handle may remain open after a successful copy.
  EXPECT_EQ(0, Host::OpenAtomicCount());

  for (auto fault : {Host::AtomicFault::Flush, Host::AtomicFault::Sync, Host::AtomicFault::Rename}) {
    pxtest::WriteFile("/PX/ca/out", "old");
    // Each injected fault, at flush, sync or rename, must make the copy fail with the old content
    // intact.
    Host::InjectAtomicFault(fault);
    EXPECT_FALSE(Utils()->CopyAtomicFile("/PX/ca/in", "/PX/ca/out"));
    EXPECT_EQ("old", pxtest::ReadFile("/PX/ca/out"));
  }
  // Only "in" and "out" remain, so each failed copy removed its temporary file.
  EXPECT_EQ(2u, DirectoryOrder("/PX/ca").size());  // no shadow file left behind
}

TEST(BaseUtilsFiles, BulkFreeBytesIsThatOfTheLocalDataFolder) {
  // Called with no player and no package set, so the free space is read at the folder of player
  // -1, which the call creates.
  const unsigned long long bytes = Utils()->GetBulkFreeBytes();
  // No player and no package: the folder of player -1 and the empty package, created.
  EXPECT_TRUE(IsDir("/PX/Bulk/Data/Local/-1/"));
  struct statvfs st;
  ASSERT_EQ(0, statvfs(pxtest::Host("/PX/Bulk/Data/Local/-1/").c_str(), &st));
  // Free bytes available to unprivileged writers: f_bavail blocks times the fragment size
  // f_frsize.
  const unsigned long long expected =
      static_cast<unsigned long long>(st.f_bavail) * static_cast<unsigned long long>(st.f_frsize);
  // Other writers on this machine move the figure a little between the two looks.
  const unsigned long long slack = 64ull << 20;
  EXPECT_LE(bytes, expected + slack);
  EXPECT_GE(bytes + slack, expected);
  EXPECT_GT(bytes, 0u);
}

TEST(BaseUtilsFiles, Itoa) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {{0, "0"}, {-12, "-12"}, {7, "7"}, {1000, "1000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, Utils()->itoa(c.value).raw());
}

TEST(BaseUtilsFiles, ReadVersionFromMeta) {
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Good/meta.inf", "Type=Application\nPackageID=P-1\nVersion=1.2.3\n");
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/NoType/meta.inf", "PackageID=P-1\nVersion=1.2.3\n");
  struct Case {
    const char* folder;
    const char* version;
  } cases[] = {{"/PX/Bulk/ProgramFiles/Good/", "1.2.3"},
               {"/PX/Bulk/ProgramFiles/NoType/", "Not Available"},
               {"/PX/Bulk/ProgramFiles/Missing/", "Not Available"}};
  for (const auto& c : cases) {
    Glib::ustring folder = c.folder;
    EXPECT_EQ(c.version, Utils()->ReadVersionFromMeta(folder).raw()) << c.folder;
    // The folder argument, passed by reference, must come back unchanged.
    EXPECT_EQ(c.folder, folder.raw());
  }
}
