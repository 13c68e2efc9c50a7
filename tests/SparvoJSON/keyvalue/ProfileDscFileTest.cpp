// Player profile description file.
#include <gtest/gtest.h>

#include <string>

#include <SparvoJSON/ProfileDscFile.h>
#include "DeviceRootEnvironment.h"

namespace {
// Where the default resolver puts profile 1's description on volume 0; each CProfileDscFile(0, 1,
// nullptr) below reads and writes this file.
const char* kProfile = "/PX/Bulk/Data/Local/1/profile.dsc";
}  // namespace

// Numbers are stored as 0x-prefixed hex words and the name in quotes; the getters return them
// parsed, so Points=0x0000000A reads as 10.
TEST(ProfileDscFile, PathGettersAndValidity) {
  pxtest::WriteFile(kProfile,
                    "Name=\"Ann\"\nID=0x00000004\nPoints=0x0000000A\nTotalPoints=0x00000014\n"
                    "NumLoginsSinceLastConnect=0x00000002\nAge=0x00000007\nGrade=0x00000002\n");
  CProfileDscFile p(0, 1, nullptr);
  EXPECT_TRUE(p.IsValid());
  EXPECT_STREQ("Ann", p.GetName());
  EXPECT_EQ(4u, p.GetId());
  EXPECT_EQ(10u, p.GetPoints());
  EXPECT_EQ(20u, p.GetTotalPoints());
  EXPECT_EQ(2u, p.GetNumLogins());
  EXPECT_EQ(7u, p.GetAge());
  EXPECT_EQ(2u, p.GetGrade());
  EXPECT_TRUE(p.SetName("Bea"));  // stays quoted
  EXPECT_TRUE(p.SetAge(8));
  EXPECT_TRUE(p.Write());
  EXPECT_NE(std::string::npos, pxtest::ReadFile(kProfile).find("Name=\"Bea\"\n"));

  // The path constructor reads the file just written, so the new age 8 is seen.
  char path[] = "/PX/Bulk/Data/Local/1/profile.dsc";
  EXPECT_EQ(8u, CProfileDscFile(path).GetAge());

  // Neither an empty name nor a file holding only Age counts as valid.
  pxtest::WriteFile(kProfile, "Name=\n");
  EXPECT_FALSE(CProfileDscFile(0, 1, nullptr).IsValid());
  pxtest::WriteFile(kProfile, "Age=1\n");
  EXPECT_FALSE(CProfileDscFile(0, 1, nullptr).IsValid());
  // Profile 2 has no file: the name is null and the id reads as 0xFFFFFFFF.
  CProfileDscFile none(0, 2, nullptr);
  EXPECT_EQ(nullptr, none.GetName());
  EXPECT_EQ(0xFFFFFFFFu, none.GetId());
}

// NewProfile replaces the whole file with ID, Name and Points only; with id 0 it takes the stored
// ID plus one (4 becomes 5), the name is written unquoted, and immediate synch writes the file
// without a Write call.
TEST(ProfileDscFile, NewProfile) {
  pxtest::WriteFile(kProfile, "ID=0x00000004\nTotalPoints=0x0000000A\nGrade=0x00000002\n");
  CProfileDscFile p(0, 1, nullptr);
  p.SetImmediateSynch(true);
  EXPECT_TRUE(p.NewProfile("Ann", 0, 0));
  EXPECT_EQ("ID=0x00000005\nName=Ann\nPoints=0x00000000\n", pxtest::ReadFile(kProfile));

  // With no earlier file an id of 0 stays 0, and without immediate synch nothing reaches the file
  // until Write.
  CProfileDscFile empty(0, 2, nullptr);
  EXPECT_TRUE(empty.NewProfile("Bo", 0, 0));
  EXPECT_TRUE(empty.Write());
  EXPECT_EQ("ID=0x00000000\nName=Bo\nPoints=0x00000000\n", pxtest::ReadFile("/PX/Bulk/Data/Local/2/profile.dsc"));

  // A non-zero id and points are used exactly as given.
  EXPECT_TRUE(p.NewProfile("Cy", 7, 3));
  EXPECT_EQ("ID=0x00000007\nName=Cy\nPoints=0x00000003\n", pxtest::ReadFile(kProfile));
  EXPECT_FALSE(p.NewProfile("bad\nname", 7, 3));  // refused name: stops there
}

// ResetPoints(true) adds Points to TotalPoints, an absent total counting as 0, before zeroing
// Points: 0+5 gives 5, then 5+4 gives 9; ResetPoints(false) zeroes Points without adding.
TEST(ProfileDscFile, Resets) {
  pxtest::WriteFile(kProfile, "Points=0x00000005\n");
  CProfileDscFile p(0, 1, nullptr);
  EXPECT_TRUE(p.ResetPoints(true));
  EXPECT_EQ(5u, p.GetTotalPoints());
  EXPECT_EQ(0u, p.GetPoints());
  EXPECT_TRUE(p.SetPoints(4));
  EXPECT_TRUE(p.ResetPoints(true));
  EXPECT_EQ(9u, p.GetTotalPoints());
  EXPECT_TRUE(p.SetPoints(4));
  EXPECT_TRUE(p.ResetPoints(false));
  EXPECT_EQ(9u, p.GetTotalPoints());
  EXPECT_TRUE(p.ResetTotalPoints());
  EXPECT_EQ(0u, p.GetTotalPoints());

  // On a profile with no file the resets fail without creating the keys they would set.
  CProfileDscFile none(0, 2, nullptr);
  EXPECT_FALSE(none.ResetPoints(true));
  EXPECT_FALSE(none.HasKey("TotalPoints"));
  EXPECT_FALSE(none.ResetNumLogins());
  EXPECT_FALSE(none.HasKey("NumLoginsSinceLastConnect"));
  EXPECT_TRUE(p.SetNumLogins(3));
  EXPECT_TRUE(p.ResetNumLogins());
  EXPECT_EQ(0u, p.GetNumLogins());
}
