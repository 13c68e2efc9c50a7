// The outside grade-range profile's stand-in: the range file beside the slot's profile files.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "PlayerProfile2.h"

namespace {
const std::string kRange = "/PX/Bulk/Data/Local/1/graderange.dsc";
}

TEST(PlayerProfile2, RangeFileBesideTheSlotsProfileFiles) {
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/profile.dsc", "Grade=2\n");
  CPlayerProfile2 profile(kPlayerID_1);
  tGradeRange range = {7, 7};
  EXPECT_FALSE(profile.GetGradeRange(range));  // none stored: the player's grade at both ends
  EXPECT_EQ(2, range.minGrade);
  EXPECT_EQ(2, range.maxGrade);
  ASSERT_TRUE(profile.SetGradeRange(254, 3));
  EXPECT_EQ("MinGrade=254\nMaxGrade=3\n", pxtest::ReadFile(kRange));
  EXPECT_TRUE(profile.GetGradeRange(range));
  EXPECT_EQ(254, range.minGrade);
  EXPECT_EQ(3, range.maxGrade);
  EXPECT_FALSE(pxtest::Exists(kRange + ".new"));
}

TEST(PlayerProfile2, CurrentPlayerAndUnreadableFile) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\n");
  pxtest::WriteFile(kRange, "MinGrade=x\n");
  CPlayerProfile2 profile(kPlayerID_CURRENT);
  tGradeRange range = {7, 7};
  EXPECT_FALSE(profile.GetGradeRange(range));
  EXPECT_EQ(-1, range.minGrade);  // no grade stored either
  ASSERT_TRUE(profile.SetGradeRange(1, 2));
  EXPECT_EQ("MinGrade=1\nMaxGrade=2\n", pxtest::ReadFile(kRange));
}
