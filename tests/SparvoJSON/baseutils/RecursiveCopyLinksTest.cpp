// Both recursive copies on trees holding links: a link to a file is copied as a file with its
// content; a link to a folder, or to anything else, is never walked through; no link is made in
// the copy, so a graph of links copies in the time of its real folders, and the depth has a bound.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/FileUtils.h>
#include "DeviceRootEnvironment.h"
#include "baseutils/CopyDepth.h"

namespace fs = std::filesystem;

namespace {

struct Copier {
  const char* name;
  std::function<bool(const std::string&, const std::string&)> copy;  // source, destination folder
};

const Copier kCopiers[] = {
    {"BaseUtils", [](const std::string& from,
                     const std::string& to) { return BaseUtils::Instance()->RecursiveCopy(from, to + "/"); }},
    {"CFileUtils", [](const std::string& from,
                      const std::string& to) { return CFileUtils::RecursiveCopy(from.c_str(), to.c_str()); }},
};

// Every entry below the folder, as "name/" for a folder, "name" for a file and "name -> text"
// for a link; nothing is followed.
std::set<std::string> Listing(const std::string& logical) {
  std::set<std::string> out;
  const fs::path root = pxtest::Host(logical);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      out.insert(name + " -> " + fs::read_symlink(it->path()).string());
    } else if (it->is_directory()) {
      out.insert(name + "/");
    } else {
      out.insert(name);
    }
  }
  return out;
}

void Link(const std::string& text, const std::string& logical) {
  ASSERT_EQ(0, symlink(text.c_str(), pxtest::Host(logical).c_str())) << logical;
}

// n0 .. n15 side by side, each with a file; each but the last with two links to the next. Walked
// through its links the graph holds 2^16 paths to n15.
void MakeLinkGraph(const std::string& root, std::set<std::string>* expected) {
  const int kLevels = 16;
  for (int i = 0; i < kLevels; ++i) {
    const std::string n = "n" + std::to_string(i);
    pxtest::WriteFile(root + "/" + n + "/f", n);
    expected->insert(n + "/");
    expected->insert(n + "/f");
    if (i + 1 == kLevels) continue;
    const std::string next = "../n" + std::to_string(i + 1);
    Link(next, root + "/" + n + "/a");
    Link(next, root + "/" + n + "/b");
  }
}

// A chain of `levels` folders "d" below the root, a file at its bottom.
std::string MakeChain(const std::string& root, int levels) {
  std::string path = root;
  for (int i = 0; i < levels; ++i) path += "/d";
  pxtest::WriteFile(path + "/leaf", "leaf");
  return path.substr(root.size());
}

}  // namespace

TEST(RecursiveCopyLinks, LinksToFilesAreCopiedAsFilesOthersLeftOutAndNothingOutsideIsTouched) {
  pxtest::WriteFile("/PX/outside/settings.cfg", "outside");
  pxtest::WriteFile("/PX/outside/sub/deep.txt", "outside too");
  ASSERT_EQ(0, mkfifo(pxtest::Host("/PX/outside/fifo").c_str(), 0600));
  const std::set<std::string> outside = Listing("/PX/outside");

  std::set<std::string> expected;
  MakeLinkGraph("/PX/save", &expected);
  // A link to the folder's own parent, links leading out of the tree, one leading nowhere.
  pxtest::WriteFile("/PX/save/sub/own.txt", "own");
  expected.insert({"sub/", "sub/own.txt"});
  Link("..", "/PX/save/sub/up");
  Link(pxtest::Host("/PX/outside"), "/PX/save/out");
  Link("/nowhere/at/all", "/PX/save/gone");
  Link(pxtest::Host("/PX/outside/fifo"), "/PX/save/fifo");
  Link("/dev/null", "/PX/save/device");
  // Links to files, outside and inside the tree: each becomes a file holding what it names.
  Link(pxtest::Host("/PX/outside/settings.cfg"), "/PX/save/cfg");
  Link("../n0/f", "/PX/save/sub/level.dat");
  expected.insert({"cfg", "sub/level.dat"});

  for (const Copier& copier : kCopiers) {
    SCOPED_TRACE(copier.name);
    pxtest::RemoveAll("/PX/copy");
    // Links at the copy's names from an earlier copy: replaced, never written through.
    pxtest::MakeDirs("/PX/copy/sub");
    Link(pxtest::Host("/PX/outside/settings.cfg"), "/PX/copy/sub/own.txt");
    Link(pxtest::Host("/PX/outside"), "/PX/copy/n3");

    EXPECT_TRUE(copier.copy("/PX/save", "/PX/copy"));
    EXPECT_EQ(expected, Listing("/PX/copy"));
    EXPECT_EQ("n15", pxtest::ReadFile("/PX/copy/n15/f"));
    EXPECT_EQ("own", pxtest::ReadFile("/PX/copy/sub/own.txt"));
    EXPECT_EQ("outside", pxtest::ReadFile("/PX/copy/cfg"));
    EXPECT_EQ("n0", pxtest::ReadFile("/PX/copy/sub/level.dat"));
    EXPECT_EQ(outside, Listing("/PX/outside"));
    EXPECT_EQ("outside", pxtest::ReadFile("/PX/outside/settings.cfg"));
  }
}

TEST(RecursiveCopyLinks, DepthIsBounded) {
  const int kBound = SparvoInternal::kMostCopyDepth;
  // At the bound the tree copies whole; one folder deeper, the copy fails and makes nothing of it.
  const std::string atBound = MakeChain("/PX/deep", kBound);
  const std::string pastBound = MakeChain("/PX/deeper", kBound + 1);
  for (const Copier& copier : kCopiers) {
    SCOPED_TRACE(copier.name);
    pxtest::RemoveAll("/PX/copy");
    EXPECT_TRUE(copier.copy("/PX/deep", "/PX/copy"));
    EXPECT_EQ("leaf", pxtest::ReadFile("/PX/copy" + atBound + "/leaf"));

    pxtest::RemoveAll("/PX/copy");
    EXPECT_FALSE(copier.copy("/PX/deeper", "/PX/copy"));
    EXPECT_TRUE(pxtest::IsDir("/PX/copy" + atBound));
    EXPECT_FALSE(pxtest::Exists("/PX/copy" + pastBound));
  }
}

// The folder named to the copy may itself be reached through a link: it is the caller's choice.
TEST(RecursiveCopyLinks, TheSourceNamedByALinkIsCopied) {
  pxtest::WriteFile("/PX/real/a/b.txt", "b");
  Link(pxtest::Host("/PX/real"), "/PX/named");
  for (const Copier& copier : kCopiers) {
    SCOPED_TRACE(copier.name);
    pxtest::RemoveAll("/PX/copy");
    EXPECT_TRUE(copier.copy("/PX/named", "/PX/copy"));
    EXPECT_EQ((std::set<std::string>{"a/", "a/b.txt"}), Listing("/PX/copy"));
  }
}
