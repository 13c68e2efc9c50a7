// Profile description and settings files.
#include <gtest/gtest.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "PkgPathBase.h"
#include "Plovix/Tessel/HostControl.h"
#include "ProfileDscFile.h"
#include "SettingsCfgFile.h"

using namespace Plovix::Tessel;

namespace {
// The tests write this file before constructing CProfileDscFile(0, 1, nullptr), which reads it;
// profile 2 lives in the sibling folder Local/2, where no file exists until NewProfile writes one.
const char* kProfile = "/PX/Bulk/Data/Local/1/profile.dsc";
// With no path resolver, CSettingsCfgFile(0, nullptr) reads and writes here, as the written text
// and the corruption message below both show.
const char* kSettings = "/PX/Base/settings.cfg";
}  // namespace

TEST(ProfileDscFile, PathGettersAndValidity) {
  // Numbers are stored as 0x-prefixed hex words and read back as plain values, e.g.
  // Points=0x0000000A gives 10 and TotalPoints=0x00000014 gives 20.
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

  // The path constructor reads the file that Write just produced, so the age is the 8 set above.
  char path[] = "/PX/Bulk/Data/Local/1/profile.dsc";
  EXPECT_EQ(8u, CProfileDscFile(path).GetAge());

  // An empty name and a missing name (only Age present) both make the profile invalid.
  pxtest::WriteFile(kProfile, "Name=\n");
  EXPECT_FALSE(CProfileDscFile(0, 1, nullptr).IsValid());
  pxtest::WriteFile(kProfile, "Age=1\n");
  EXPECT_FALSE(CProfileDscFile(0, 1, nullptr).IsValid());
  // Without a file, the name getter gives null and the ID getter gives all ones.
  CProfileDscFile none(0, 2, nullptr);
  EXPECT_EQ(nullptr, none.GetName());
  EXPECT_EQ(0xFFFFFFFFu, none.GetId());
}

TEST(ProfileDscFile, NewProfile) {
  // With an ID of 4 on file and zero arguments, NewProfile writes ID 5, an unquoted name and zero
  // points, and drops TotalPoints and Grade; immediate synch writes it without a Write call.
  pxtest::WriteFile(kProfile, "ID=0x00000004\nTotalPoints=0x0000000A\nGrade=0x00000002\n");
  CProfileDscFile p(0, 1, nullptr);
  p.SetImmediateSynch(true);
  EXPECT_TRUE(p.NewProfile("Ann", 0, 0));
  EXPECT_EQ("ID=0x00000005\nName=Ann\nPoints=0x00000000\n", pxtest::ReadFile(kProfile));

  // With no earlier ID the new ID is 0, and without immediate synch the file appears only on
  // Write.
  CProfileDscFile empty(0, 2, nullptr);
  EXPECT_TRUE(empty.NewProfile("Bo", 0, 0));
  EXPECT_TRUE(empty.Write());
  EXPECT_EQ("ID=0x00000000\nName=Bo\nPoints=0x00000000\n", pxtest::ReadFile("/PX/Bulk/Data/Local/2/profile.dsc"));

  // A nonzero ID and points are written as given: 7 and 3.
  EXPECT_TRUE(p.NewProfile("Cy", 7, 3));
  EXPECT_EQ("ID=0x00000007\nName=Cy\nPoints=0x00000003\n", pxtest::ReadFile(kProfile));
  EXPECT_FALSE(p.NewProfile("bad\nname", 7, 3));  // refused name: stops there
}

TEST(ProfileDscFile, Resets) {
  // TotalPoints is absent at first and counts as 0, so ResetPoints(true) yields 0+5=5, then 5+4=9;
  // ResetPoints(false) zeroes Points without adding.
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

  // Resets on a profile with no file fail and add no key.
  CProfileDscFile none(0, 2, nullptr);
  EXPECT_FALSE(none.ResetPoints(true));
  EXPECT_FALSE(none.HasKey("TotalPoints"));
  EXPECT_FALSE(none.ResetNumLogins());
  EXPECT_FALSE(none.HasKey("NumLoginsSinceLastConnect"));
  EXPECT_TRUE(p.SetNumLogins(3));
  EXPECT_TRUE(p.ResetNumLogins());
  EXPECT_EQ(0u, p.GetNumLogins());
}

TEST(SettingsCfgFile, PathsAndKeys) {
  // Keys are written in the order they were set.
  CSettingsCfgFile s(0, nullptr);
  EXPECT_EQ(nullptr, s.GetLocale());
  EXPECT_TRUE(s.SetSerialNumber("SN123"));
  EXPECT_TRUE(s.SetLocale("en-US"));
  EXPECT_STREQ("SN123", s.GetSerialNumber());
  EXPECT_TRUE(s.Write());
  EXPECT_EQ("SerialNumber=SN123\nLocale=en-US\n", pxtest::ReadFile(kSettings));

  // A configuration whose System folder is "Bulk", as the device settings use it.
  tPackageType system[] = {"System"};
  const char* dirs[] = {"Bulk"};
  tVolumeConfig volumes[] = {{"/PX", 1, system}};
  // The resolver maps the System package to the Bulk folder, so settings are read from
  // /PX/Bulk/settings.cfg.
  tDirConfig cfg = {"TumbletRanger", 0, "Bulk/Data/Local", "Bulk/Data/Uploads", 1, system, 1, dirs,
                    0, nullptr, 0, nullptr, 1, volumes};
  CPkgPathBase resolver(&cfg);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=fr-FR\nCurrProfile=0x00000001\n");
  CSettingsCfgFile bulk(0, &resolver);
  EXPECT_STREQ("fr-FR", bulk.GetLocale());
  EXPECT_EQ(1u, bulk.GetUInt("CurrProfile"));
}

TEST(SettingsCfgFile, DateAndTime) {
  CSettingsCfgFile s(0, nullptr);
  // On failure the output pair is left untouched, as the first word staying 11 shows.
  tDeviceDateAndTime out{11, 22};
  Host::ClearCapturedDebug();
  EXPECT_FALSE(s.GetDateAndTime(out));
  EXPECT_EQ("DateAndTime corruption in /PX/Base/settings.cfg, only 0 values!", Host::CapturedDebugText());
  EXPECT_EQ(11u, out.first);

  struct Case {
    const char* value;
    unsigned int count;
  } corrupt[] = {{"5", 1}, {"1,2,3", 3}};
  for (const auto& c : corrupt) {
    pxtest::WriteFile(kSettings, std::string("DateAndTime=") + c.value + "\n");
    CSettingsCfgFile f(0, nullptr);
    Host::ClearCapturedDebug();
    EXPECT_FALSE(f.GetDateAndTime(out));
    EXPECT_EQ("DateAndTime corruption in /PX/Base/settings.cfg, only " + std::to_string(c.count) + " values!",
              Host::CapturedDebugText());
  }

  // Both words read back as stored, whatever their size.
  tDeviceDateAndTime stored{1234567890u, 0xFFFFFFFEu};
  s.SetImmediateSynch(true);
  EXPECT_TRUE(s.SetDateAndTime(stored));
  CSettingsCfgFile again(0, nullptr);
  ASSERT_TRUE(again.GetDateAndTime(out));
  EXPECT_EQ(stored.first, out.first);
  EXPECT_EQ(stored.second, out.second);
  tDeviceDateAndTime small{3, 9};
  EXPECT_TRUE(s.SetDateAndTime(small));
  // Unlike the other numbers, the pair is written in decimal, separated by a comma.
  EXPECT_EQ("DateAndTime=3,9\n", pxtest::ReadFile(kSettings));
}
