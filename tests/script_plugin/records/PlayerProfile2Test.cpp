// The outside grade-range profile's stand-in: the range file beside the slot's profile files.
#include <gtest/gtest.h>

#include <cstdint>

#include "DeviceRootEnvironment.h"
#include "PlayerProfile2.h"

namespace {
// The range file sits in slot 1 beside profile.dsc. SetGradeRange writes it and GetGradeRange
// reads it.
const std::string kRange = "/PX/Bulk/Data/Local/1/graderange.dsc";
}

TEST(PlayerProfile2, RangeFileBesideTheSlotsProfileFiles) {
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/profile.dsc", "Grade=2\n");
  // kPlayerID_1 opens slot 1, whose profile.dsc holds Grade=2.
  CPlayerProfile2 profile(kPlayerID_1);
  tGradeRange range = {7, 7};
  EXPECT_FALSE(profile.GetGradeRange(range));  // none stored: the player's grade at both ends
  EXPECT_EQ(2, range.minGrade);
  EXPECT_EQ(2, range.maxGrade);
  // 254 above a maximum of 3 is stored as given, in MinGrade then MaxGrade order. No ".new" file
  // is left behind afterwards.
  ASSERT_TRUE(profile.SetGradeRange(254, 3));
  EXPECT_EQ("MinGrade=254\nMaxGrade=3\n", pxtest::ReadFile(kRange));
  EXPECT_TRUE(profile.GetGradeRange(range));
  EXPECT_EQ(254, range.minGrade);
  EXPECT_EQ(3, range.maxGrade);
  EXPECT_FALSE(pxtest::Exists(kRange + ".new"));
}

TEST(PlayerProfile2, CurrentPlayerAndUnreadableFiles) {
  // The current player comes from CurrProfile in settings.cfg, which here names slot 1.
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\n");
  CPlayerProfile2 profile(kPlayerID_CURRENT);
  // Every text is rejected: a non-number, a missing MaxGrade, a value past 32 bits, a trailing
  // space, the lines swapped, and an empty file. Slot 1 has no profile.dsc, so the fallback is -1.
  for (const char* text : {"MinGrade=x\nMaxGrade=2\n", "MinGrade=1\n", "MinGrade=1\nMaxGrade=4294967296\n",
                           "MinGrade=1 \nMaxGrade=2\n", "MaxGrade=2\nMinGrade=1\n", ""}) {
    pxtest::WriteFile(kRange, text);
    tGradeRange range = {7, 7};
    EXPECT_FALSE(profile.GetGradeRange(range)) << text;
    EXPECT_EQ(-1, range.minGrade) << text;  // no grade stored either
  }
  // The 32-bit extremes are accepted, and the last line needs no final newline.
  pxtest::WriteFile(kRange, "MinGrade=-2147483648\nMaxGrade=2147483647");
  tGradeRange range = {7, 7};
  EXPECT_TRUE(profile.GetGradeRange(range));
  EXPECT_EQ(INT32_MIN, range.minGrade);
  EXPECT_EQ(INT32_MAX, range.maxGrade);
  ASSERT_TRUE(profile.SetGradeRange(1, 2));
  EXPECT_EQ("MinGrade=1\nMaxGrade=2\n", pxtest::ReadFile(kRange));
}
