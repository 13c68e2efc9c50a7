// OZM::CPlayerProfile: defaults, grade mapping, write-through, new profiles, badges.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/PlayerProfile.h>
#include <SparvoJSON/SystemData.h>
#include "usagelog/LogFileTestSupport.h"

using namespace logtest;
using OZM::CPlayerProfile;
using Plovix::Tessel::Host::CapturedDebug;
using Plovix::Tessel::Host::ClearCapturedDebug;

namespace {

// profile.dsc holds the keys the expectations place in the shared file (name, ID, grade, login
// count); profile_private.dsc holds the rest (theme, badges, dialog option, pet, avatar, last
// game).
std::string Shared(int slot) { return "/PX/Bulk/Data/Local/" + std::to_string(slot) + "/profile.dsc"; }
std::string Private(int slot) { return "/PX/Bulk/Data/Local/" + std::to_string(slot) + "/profile_private.dsc"; }

}  // namespace

// A slot with no files still gives a valid profile: empty strings, all ones for the ID, login
// count, grade and last shown, no badges, and the system's default avatar.
TEST(PlayerProfile, MissingFilesGiveTheDefaults) {
  CPlayerProfile p(kPlayerID_1);
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ("", p.GetName());
  EXPECT_EQ(0xFFFFFFFFul, p.GetId());
  EXPECT_EQ(0xFFFFFFFFul, p.GetNumLoginsSinceLastConnect());
  EXPECT_EQ(0xFFFFFFFFul, p.GetGrade());
  EXPECT_EQ(OZM::kDialogOptionAllOn, p.GetDialogOption());
  EXPECT_TRUE(p.GetPetOnUI());
  EXPECT_EQ(0ul, p.GetBadges());
  EXPECT_EQ("", p.GetTheme());
  EXPECT_EQ("", p.GetLastGame());
  EXPECT_EQ(0xFFFFFFFFul, p.GetLastSBShown());
  // Both local getters give back the caller's fallback when the key is absent.
  EXPECT_EQ(7ul, p.GetU32ByName_Local("Pet", 7));
  EXPECT_EQ("d", p.GetStringByName_Local("Pet", "d"));
  EXPECT_EQ(CSystemData::Instance()->GetDefaultAvatarPath(), p.GetAvatar());
  EXPECT_EQ("", p.GetBGColorArt());
  // Save on an untouched profile succeeds without writing either file.
  EXPECT_TRUE(p.Save());
  // Reading creates nothing but the folder.
  EXPECT_FALSE(pxtest::Exists(Shared(1)));
  EXPECT_FALSE(pxtest::Exists(Private(1)));
}

TEST(PlayerProfile, GradeIsMappedForLegacyAndEarlyPreKDevices) {
  struct Case {
    const char* stored;  // "" for no Grade key
    bool legacy;
    bool earlyPreK;
    unsigned long expected;
  } cases[] = {
      {"", false, false, 0xFFFFFFFFul}, {"", true, false, 0},      {"", false, true, 255},
      {"254", false, false, 254},       {"254", false, true, 255}, {"255", true, false, 0},
      {"255", false, true, 255},        {"3", true, true, 3},      {"254", true, true, 254},  // legacy wins
      {"x", false, true, 255},  // unreadable counts as absent
  };
  // Each case writes only slot 0's shared file (empty when no Grade is stored), sets both device
  // flags, and reads through a new profile object, so no earlier case leaks in.
  for (const Case& c : cases) {
    pxtest::WriteFile(Shared(0), std::string(c.stored).empty() ? "" : std::string("Grade=") + c.stored + "\n");
    CSystemData::Instance()->SetKobiLegacyFlag(c.legacy);
    CSystemData::Instance()->SetEarlyPreKBlackListed(c.earlyPreK);
    // Traced from the table: with only the legacy flag, a missing grade or 255 reads as 0; with
    // only the early pre-K flag, a missing, 254, 255 or unreadable grade reads as 255; with
    // neither flag 254 stays 254.
    EXPECT_EQ(c.expected, CPlayerProfile(kPlayerID_0).GetGrade()) << c.stored << c.legacy << c.earlyPreK;
  }
}

// Every setter rewrites its own file at once, with keys in the order they were first set and
// values as eight hex digits after "0x".
TEST(PlayerProfile, EverySetWritesItsOwnFileAtOnce) {
  CPlayerProfile p(kPlayerID_2);
  p.SetName("Ann");
  // The name goes to the shared file only; the private file is not created by it.
  EXPECT_EQ("Name=Ann\n", pxtest::ReadFile(Shared(2)));
  EXPECT_FALSE(pxtest::Exists(Private(2)));
  EXPECT_TRUE(p.SetTheme("Ocean"));
  EXPECT_TRUE(p.SetDialogOption(OZM::kDialogOptionAllOff));
  EXPECT_TRUE(p.SetPetOnUI(0));
  EXPECT_EQ("Theme=Ocean\nDialogOption=0x00000000\nPetOnUI=0x00000000\n", pxtest::ReadFile(Private(2)));
  p.SetGrade(3);
  EXPECT_TRUE(p.SetNumLoginsSinceLastConnect(0xFFFFFFFFul));  // stays exactly all ones
  EXPECT_EQ("Name=Ann\nGrade=0x00000003\nNumLoginsSinceLastConnect=0xFFFFFFFF\n", pxtest::ReadFile(Shared(2)));
  // A value wider than 32 bits is refused with false, and the stored all-ones value stays, as the
  // read back at the end shows.
  EXPECT_FALSE(p.SetNumLoginsSinceLastConnect(0x100000000ul));  // would not fit the file
  EXPECT_FALSE(p.SetU32ByName_Local("Pet", 0x100000000ul));

  // A second object of the same slot reads back everything the first one wrote.
  CPlayerProfile again(kPlayerID_2);
  EXPECT_EQ("Ann", again.GetName());
  EXPECT_EQ("Ocean", again.GetTheme());
  EXPECT_EQ(OZM::kDialogOptionAllOff, again.GetDialogOption());
  EXPECT_FALSE(again.GetPetOnUI());
  EXPECT_EQ(0xFFFFFFFFul, again.GetNumLoginsSinceLastConnect());
}

// A private profile of 4,200 keys stored by a title, then the theme: all of it is read back.
// Two profile objects of one slot keep each other's keys.
TEST(PlayerProfile, ManyKeysAndTwoObjectsOfOneSlot) {
  // The first 4,100 as the profile writes them (each set rewrites the file, so not one by one).
  std::string stored;
  // Keys Level0 to Level4099, each holding its own index, in the profile's stored format.
  for (unsigned i = 0; i < 4100; ++i) {
    char line[48];
    snprintf(line, sizeof(line), "Level%u=0x%08X\n", i, i);
    stored += line;
  }
  pxtest::WriteFile(Private(1), stored);
  {
    CPlayerProfile p(kPlayerID_1);
    // The next 100 keys go through the profile itself; every set must keep all keys already in the
    // file.
    for (unsigned long i = 4100; i < 4200; ++i) ASSERT_TRUE(p.SetU32ByName_Local("Level" + std::to_string(i), i));
  }
  {
    CPlayerProfile p(kPlayerID_1);
    EXPECT_EQ(4199ul, p.GetU32ByName_Local("Level4199", 0));
    Glib::ustring theme = "Ocean";
    // The theme is set after the 4,200 keys and must not cut any of them off.
    EXPECT_TRUE(p.SetTheme(theme));
  }
  // Two live objects of one slot: a write by one must not drop keys that the other wrote, in
  // either file.
  CPlayerProfile first(kPlayerID_1);
  CPlayerProfile second(kPlayerID_1);
  EXPECT_EQ(4199ul, first.GetU32ByName_Local("Level4199", 0));
  EXPECT_EQ("Ocean", first.GetTheme());
  EXPECT_TRUE(first.SetAvatar("/PX/Bulk/Avatars/cat.png"));
  EXPECT_TRUE(second.SetLastGame("Space"));
  second.SetName("Ann");
  first.SetGrade(2);
  CPlayerProfile again(kPlayerID_1);
  EXPECT_EQ("Space", again.GetLastGame());
  EXPECT_EQ(4199ul, again.GetU32ByName_Local("Level4199", 0));
  EXPECT_EQ("Ann", again.GetName());
  EXPECT_EQ(2ul, again.GetGrade());
  // The shared file ends with just the name and grade, in the order they were set.
  EXPECT_EQ("Name=Ann\nGrade=0x00000002\n", pxtest::ReadFile(Shared(1)));
  const std::string local = pxtest::ReadFile(Private(1));
  // The 4,100 original lines stay as the file's prefix, and the avatar and last game follow them
  // one after the other.
  EXPECT_EQ(0u, local.find(stored));
  EXPECT_NE(std::string::npos, local.find("\nAvatarPath=/PX/Bulk/Avatars/cat.png\nLastGamePlayed=Space\n"));
}

// Six calls give exactly five warnings; the last one comes from SetLastSBShown, so GetLastSBShown,
// which follows it, adds no line.
TEST(PlayerProfile, DeprecatedPointsOperationsWarn) {
  CPlayerProfile p(kPlayerID_0);
  ClearCapturedDebug();
  EXPECT_EQ(0ul, p.GetPimz());
  EXPECT_EQ(0xFFFFFFFFul, p.GetNumPimzEarnedSinceLastConnect());
  EXPECT_TRUE(p.SetPimz(12));
  EXPECT_EQ(12ul, p.GetPimz());
  EXPECT_TRUE(p.SetLastSBShown(4));
  EXPECT_EQ(4ul, p.GetLastSBShown());
  auto lines = CapturedDebug();
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("WARNING:  Use of a deprecated function: unsigned long OZM::CPlayerProfile::GetPimz() const\n",
            lines[0].text);
  EXPECT_EQ("WARNING:  Use of a deprecated function: bool OZM::CPlayerProfile::SetLastSBShown(unsigned long)\n",
            lines[4].text);
  // Every warning carries the same module and level.
  for (const auto& line : lines) {
    EXPECT_EQ(641, line.module);
    EXPECT_EQ(5, line.level);
  }
  ClearCapturedDebug();
  // The profile picture getter logs its value as a plain debug line, not as a deprecation warning.
  p.SetProfilePicture("me.png");
  EXPECT_EQ("me.png", p.GetProfilePicture());
  EXPECT_EQ("GetProfilePicture: me.png\n", Plovix::Tessel::Host::CapturedDebugText());
}

// Avatar and colour art are stored as given, but each getter returns them only while the file
// exists, and otherwise the default avatar or an empty string.
TEST(PlayerProfile, AvatarAndColourArtOnlyWhenTheirFilesExist) {
  CPlayerProfile p(kPlayerID_1);
  ASSERT_TRUE(p.SetAvatar("/PX/Bulk/me.png"));
  ASSERT_TRUE(p.SetBGColorArt("/PX/Bulk/art.png"));
  EXPECT_EQ(CSystemData::Instance()->GetDefaultAvatarPath(), p.GetAvatar());
  EXPECT_EQ("", p.GetBGColorArt());
  pxtest::WriteFile("/PX/Bulk/me.png", "x");
  pxtest::WriteFile("/PX/Bulk/art.png", "x");
  // No new set is needed: once the files exist, the same object returns them, so existence is
  // checked at each get.
  EXPECT_EQ("/PX/Bulk/me.png", p.GetAvatar());
  EXPECT_EQ("/PX/Bulk/art.png", p.GetBGColorArt());
}

// NewProfile keeps only the ID (raised by one), the new name and a zeroed Points key in the shared
// file; TotalPoints, Grade, Theme and Badges are gone.
TEST(PlayerProfile, NewProfileKeepsOnlyIdNameAndPointsAndLogsTheNewUser) {
  FreezeStamp();
  pxtest::WriteFile(Shared(1), "ID=0x00000004\nTotalPoints=0x0000000A\nGrade=2\nName=Old\n");
  pxtest::WriteFile(Private(1), "Theme=Ocean\nBadges=3\n");
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_2);  // whatever slot is selected gets the record
  CPlayerProfile p(kPlayerID_1);
  EXPECT_TRUE(p.NewProfile("Ann"));
  // Worked example: stored ID 4 becomes 5; the private file is rewritten with ID 0, the name and
  // Points 0.
  EXPECT_EQ("ID=0x00000005\nName=Ann\nPoints=0x00000000\n", pxtest::ReadFile(Shared(1)));
  EXPECT_EQ("ID=0x00000000\nName=Ann\nPoints=0x00000000\n", pxtest::ReadFile(Private(1)));
  EXPECT_EQ(5ul, p.GetId());
  // The new-user record lands in slot 2's log because slot 2 is the log's current profile, even
  // though slot 1's profile was created; slot 1's log stays a bare header.
  EXPECT_EQ(HeaderHex(2) + kStampHex + "0204" + "05000000", FileHex(LogPath(2)));
  EXPECT_EQ(HeaderHex(1), FileHex(LogPath(1)));

  CPlayerProfile fresh(kPlayerID_0);  // no ID yet: the first id is 0
  EXPECT_TRUE(fresh.NewProfile("Bo"));
  EXPECT_EQ(0ul, fresh.GetId());
}

// NewProfile and AddBadge still succeed with no log profile selected and with the guest selected,
// but no slot's log gets past its header.
TEST(PlayerProfile, NothingIsLoggedForTheGuestOrWithoutAProfile) {
  CPlayerProfile p(kPlayerID_0);
  EXPECT_TRUE(p.NewProfile("Ann"));  // no log profile selected
  EXPECT_TRUE(p.AddBadge(1));
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_GUEST);
  EXPECT_TRUE(p.NewProfile("Ann"));
  EXPECT_TRUE(p.AddBadge(2));
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(HeaderHex(slot), FileHex(LogPath(slot))) << slot;
  // The second NewProfile cleared the badge count, so only the badge added after it counts.
  EXPECT_EQ(1ul, p.GetBadges());  // the new profile dropped the first badge
}

TEST(PlayerProfile, AddBadgeCountsAndLogsTheLow16Bits) {
  FreezeStamp();
  pxtest::WriteFile(Private(0), "Badges=x\n");  // not a number: starts again at 0
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  CPlayerProfile p(kPlayerID_0);
  // The badge number is logged as its low 16 bits: 65536 + 7 gives 7, then 9 gives 9; the stored
  // count reads 0 after the first add and 1 after the second.
  EXPECT_TRUE(p.AddBadge(65536 + 7));
  EXPECT_EQ(0ul, p.GetBadges());
  EXPECT_TRUE(p.AddBadge(9));
  EXPECT_EQ("Badges=0x00000001\n", pxtest::ReadFile(Private(0)));
  EXPECT_EQ(HeaderHex(0) + kStampHex + "1B02" + "0700" + kStampHex + "1B02" + "0900", FileHex(LogPath(0)));
}

// Copies keep the source's slot: after c = a, c writes slot 1's file, slot 2's file is never made,
// and self-assignment leaves c usable.
TEST(PlayerProfile, CopiesOpenTheirOwnFiles) {
  CPlayerProfile a(kPlayerID_1);
  a.SetName("Ann");
  CPlayerProfile b(a);
  EXPECT_EQ("Ann", b.GetName());
  CPlayerProfile c(kPlayerID_2);
  c = a;
  c = c;
  c.SetName("Cy");
  EXPECT_EQ("Name=Cy\n", pxtest::ReadFile(Shared(1)));
  EXPECT_FALSE(pxtest::Exists(Shared(2)));
}

// kPlayerID_CURRENT is resolved through CurrProfile in settings.cfg, here to slot 2.
TEST(PlayerProfile, CurrentPlayerStandsForTheSelectedSlot) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000002\n");
  CPlayerProfile p(kPlayerID_CURRENT);
  p.SetName("Di");
  EXPECT_EQ("Name=Di\n", pxtest::ReadFile(Shared(2)));
}

// A profile counts as empty when its Name is empty, even with an ID present; any non-empty name
// makes the result false.
TEST(PlayerProfile, AreAllPlayerProfilesEmpty) {
  BaseUtils* utils = BaseUtils::Instance();
  EXPECT_TRUE(utils->AreAllPlayerProfilesEmpty());
  pxtest::WriteFile(Shared(2), "Name=\nID=0x00000003\n");
  EXPECT_TRUE(utils->AreAllPlayerProfilesEmpty());
  pxtest::WriteFile(Shared(2), "Name=Eve\n");
  EXPECT_FALSE(utils->AreAllPlayerProfilesEmpty());
}
