// Key=value files: several objects (or processes) writing one file keep each other's keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/ProfileDscFile.h>
#include "DeviceRootEnvironment.h"

namespace {
const char* kWritersPath = "/PX/Bulk/Data/Local/1/profile_private.dsc";

struct Opened {
  explicit Opened(bool immediate = true) {
    file.Open(kWritersPath);
    file.SetImmediateSynch(immediate);
  }
  CFileIO file;
};
}  // namespace

// Each object writes the file as it is now with its own changes applied; a getter sees another
// writer's keys once its own object has written (or is opened anew).
TEST(FileIOWriters, TwoObjectsKeepEachOthersKeys) {
  pxtest::WriteFile(kWritersPath, "Theme=\"Space\"\nBadges=0x00000001\n");
  Opened a;
  Opened b;
  EXPECT_TRUE(a.file.SetStr("PetOnUI", "0x00000000"));
  EXPECT_FALSE(b.file.HasKey("PetOnUI"));        // read before a wrote it
  EXPECT_TRUE(b.file.SetStr("Theme", "Ocean"));  // keeps its quotes
  EXPECT_EQ("Theme=\"Ocean\"\nBadges=0x00000001\nPetOnUI=0x00000000\n", pxtest::ReadFile(kWritersPath));
  EXPECT_STREQ("0x00000000", b.file.GetStr("PetOnUI"));
  EXPECT_TRUE(a.file.RmKey("Badges"));
  EXPECT_EQ("Theme=\"Ocean\"\nPetOnUI=0x00000000\n", pxtest::ReadFile(kWritersPath));
  EXPECT_STREQ("Ocean", a.file.GetStr("Theme"));

  // Changes kept until Write are applied in their order to the file as it is then.
  Opened late(false);
  Opened now;
  EXPECT_TRUE(late.file.SetStr("X", "1"));
  EXPECT_TRUE(late.file.SetStr("Y", "1"));
  EXPECT_TRUE(late.file.SetStr("X", "2"));
  EXPECT_TRUE(late.file.RmKey("Y"));
  EXPECT_TRUE(late.file.RmKey("Theme"));
  EXPECT_TRUE(now.file.SetStr("Y", "mine"));
  EXPECT_TRUE(now.file.SetStr("Z", "mine"));
  EXPECT_TRUE(late.file.Write());
  EXPECT_EQ("PetOnUI=0x00000000\nZ=mine\nX=2\n", pxtest::ReadFile(kWritersPath));

  // Clear drops whatever the file holds then; only what was set after it stays.
  Opened fresh(false);
  EXPECT_TRUE(now.file.SetStr("W", "mine"));
  fresh.file.Clear();
  EXPECT_TRUE(fresh.file.SetStr("ID", "0x00000005"));
  EXPECT_TRUE(fresh.file.Write());
  EXPECT_EQ("ID=0x00000005\n", pxtest::ReadFile(kWritersPath));

  // A file removed by another writer is made anew with this object's changes only.
  pxtest::RemoveAll(kWritersPath);
  EXPECT_TRUE(a.file.SetStr("Last", "1"));
  EXPECT_EQ("Last=1\n", pxtest::ReadFile(kWritersPath));
}

// The profile classes, two objects on one slot's file.
TEST(FileIOWriters, TwoProfileObjectsOnOneFile) {
  pxtest::WriteFile(kWritersPath, "Name=\"Ann\"\nID=0x00000004\n");
  std::string path = kWritersPath;
  CProfileDscFile first(&path[0]);
  CProfileDscFile second(&path[0]);
  first.SetImmediateSynch(true);
  second.SetImmediateSynch(true);
  EXPECT_TRUE(first.SetGrade(2));
  EXPECT_TRUE(second.SetAge(7));
  EXPECT_FALSE(first.ResetNumLogins());
  EXPECT_TRUE(first.SetPoints(3));
  CProfileDscFile reread(&path[0]);
  EXPECT_STREQ("Ann", reread.GetName());
  EXPECT_EQ(2u, reread.GetGrade());
  EXPECT_EQ(7u, reread.GetAge());
  EXPECT_EQ(3u, reread.GetPoints());
  EXPECT_EQ(7u, first.GetAge());

  // NewProfile leaves exactly its three keys, whatever another object wrote before.
  EXPECT_TRUE(second.NewProfile("Bea", 9, 0));
  EXPECT_EQ("ID=0x00000009\nName=Bea\nPoints=0x00000000\n", pxtest::ReadFile(kWritersPath));
}

// Texts handed out by the getters stay valid across a Write that takes in another writer's
// keys, for every entry that did not change.
TEST(FileIOWriters, TextsOfUnchangedEntriesStayValid) {
  pxtest::WriteFile(kWritersPath, "A=1\nB=2\nC=3\n");
  Opened mine;
  Opened other;
  char const* a = mine.file.GetStr("A");
  char const* c = mine.file.GetStr("C");
  EXPECT_TRUE(other.file.RmKey("B"));
  EXPECT_TRUE(other.file.SetStr("D", "4"));
  EXPECT_TRUE(mine.file.SetStr("E", "5"));
  EXPECT_EQ("A=1\nC=3\nD=4\nE=5\n", pxtest::ReadFile(kWritersPath));
  EXPECT_EQ(a, mine.file.GetStr("A"));
  EXPECT_EQ(c, mine.file.GetStr("C"));
  EXPECT_FALSE(mine.file.HasKey("B"));
}

// A file replaced, after it was read, by one that cannot be read is left as it is.
TEST(FileIOWriters, FileThatBecameUnreadableIsLeftAlone) {
  pxtest::WriteFile(kWritersPath, "A=1\n");
  Opened f(false);
  EXPECT_TRUE(f.file.SetStr("B", "2"));
  pxtest::RemoveAll(kWritersPath);
  ASSERT_EQ(0, mkfifo(pxtest::Host(kWritersPath).c_str(), 0600));
  EXPECT_FALSE(f.file.Write());
  struct stat st;
  ASSERT_EQ(0, lstat(pxtest::Host(kWritersPath).c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // Once a file is back, the changes still unsaved are written.
  pxtest::RemoveAll(kWritersPath);
  pxtest::WriteFile(kWritersPath, "C=3\n");
  EXPECT_TRUE(f.file.Write());
  EXPECT_EQ("C=3\nB=2\n", pxtest::ReadFile(kWritersPath));
}
