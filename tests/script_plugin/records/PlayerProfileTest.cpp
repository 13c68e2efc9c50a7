// PX.CPlayerProfile over the slots' profile files on the device root: which slot an instance
// opens, the resolved names, the grade range kept beside the slot's files, and the methods
// with and without their arguments.
#include <gtest/gtest.h>

#include <SparvoJSON/LogFile.h>
#include "RecordsSupport.h"

using recordtest::Described;
using recordtest::Traced;

namespace {
// The path of a file in a player slot, e.g. SlotFile(2, "profile.dsc") gives
// "/PX/Bulk/Data/Local/2/profile.dsc".
std::string SlotFile(int slot, const std::string& name) {
  return "/PX/Bulk/Data/Local/" + std::to_string(slot) + "/" + name;
}

class PlayerProfile : public PluginTest {
 protected:
  std::string Ask(void* object, const std::string& method, const std::vector<void*>& args = {}) {
    return Described(host, host.Invoke(object, method, args));
  }
  // The slot an instance made with these arguments writes its name into.
  int SlotOf(const std::vector<void*>& args, const std::string& name) {
    void* profile = host.Construct("PX.CPlayerProfile", args);
    // SetName's result is ignored. The slot files are searched only after Destroy, so a name
    // written when the object ends is also found.
    Ask(profile, "SetName", {host.String(name)});
    host.Destroy(profile);
    // Slots 0 to 3 are searched for the name, giving -1 if none holds it. Earlier names stay in
    // their files, so each call needs a name of its own.
    for (int slot = 0; slot < 4; ++slot) {
      if (pxtest::ReadFile(SlotFile(slot, "profile.dsc")).find(name) != std::string::npos) return slot;
    }
    return -1;
  }
};
}  // namespace

TEST_F(PlayerProfile, TheSlotEachPlayerIdOpens) {
  // Player 1 is current, so -3 opens slot 1.
  recordtest::SelectPlayer(1);
  const struct {
    int id;
    int slot;
    bool invalid;
  } cases[] = {{0, 0, false}, {2, 2, false}, {3, 3, false}, {-3, 1, false}, {-2, 3, true}, {7, 3, true}, {-1, 3, true}};
  for (const auto& c : cases) {
    // Adding 10 keeps the names distinct, e.g. id -3 gives "Name7" and id 7 gives "Name17".
    const std::string name = "Name" + std::to_string(c.id + 10);
    EXPECT_EQ(c.slot, SlotOf({host.Int(c.id)}, name)) << c.id;
    const std::string trace = "PX.CPlayerProfile constructor passed an invalid value: " + std::to_string(c.id) + "\n";
    EXPECT_EQ(c.invalid ? 1 : 0, Traced(trace, 1)) << c.id;
  }
  // With no argument the current player is read from the settings, which gives slot 1.
  EXPECT_EQ(1, SlotOf({}, "FromSettings"));
  // Seven cases plus the argumentless construction make eight constructions, each traced at level
  // 5.
  EXPECT_EQ(8, Traced("PlayerProfilePlugin::Constructor\n", 5));
}

TEST_F(PlayerProfile, WithoutArgumentAndWithoutACurrentPlayerTheGuestSlot) {
  // This test writes no settings.cfg, so there is no current player. The argumentless constructor
  // traces -1 as invalid and takes slot 3.
  EXPECT_EQ(3, SlotOf({}, "Guest"));
  EXPECT_EQ(1, Traced("PX.CPlayerProfile constructor passed an invalid value: -1\n", 1));
  // -3 follows the same missing player.
  EXPECT_EQ(3, SlotOf({host.Int(-3)}, "Current"));
}

TEST_F(PlayerProfile, ResolveIsExactAndCaseSensitive) {
  // Names must match exactly: the lower-case and upper-case variants and kGrade_9 are refused. No
  // resolve leaves a host value behind.
  const HostCounts before = CountsOf(host);
  const struct {
    std::vector<void*> args;
    const char* result;
  } cases[] = {
      {{host.String("kGrade_PreK")}, "255"},
      {{host.String("kGrade_EarlyPreK")}, "254"},
      {{host.String("kGrade_K")}, "0"},
      {{host.String("kGrade_8")}, "8"},
      {{host.String("kPlayerID_CURRENT")}, "-3"},
      {{host.String("kPlayerID_ALL")}, "-2"},
      {{host.String("kPlayerID_NOTSET")}, "-1"},
      {{host.String("kPlayerID_GUEST")}, "3"},
      {{host.String("kDialogOption_allOn")}, "1"},
      {{host.String("kDialogOption_allOff")}, "0"},
      {{host.String("kgrade_prek")}, "<bad-argument>"},
      {{host.String("KGRADE_K")}, "<bad-argument>"},
      {{host.String("kGrade_9")}, "<bad-argument>"},
      {{}, "<bad-argument>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, Described(host, host.Call("PX.CPlayerProfile", "__resolve", c.args)));
  EXPECT_EQ(before, CountsOf(host));
}

TEST_F(PlayerProfile, GradeRangeLivesInAFileOfItsOwnBesideTheSlotsFiles) {
  void* profile = host.Construct("PX.CPlayerProfile", {host.Int(2)});
  pxtest::WriteFile(SlotFile(2, "profile.dsc"), "Grade=4\n");
  EXPECT_EQ("{\"maxGrade\":-1,\"minGrade\":-1}", Ask(profile, "GetGradeRange"));  // none stored, no grade read yet
  // SetGradeRange answers no value but writes slot 2's range file in MinGrade/MaxGrade form.
  EXPECT_EQ("<unset>", Ask(profile, "SetGradeRange", {host.Int(1), host.Int(3)}));
  EXPECT_EQ("MinGrade=1\nMaxGrade=3\n", pxtest::ReadFile(SlotFile(2, "graderange.dsc")));
  EXPECT_EQ("{\"maxGrade\":3,\"minGrade\":1}", Ask(profile, "GetGradeRange"));
  // The one call traces twice: once at level 5, with a doubled space before the maximum, and once
  // at level 3.
  EXPECT_EQ(1, Traced("Setting grade range to : min = 1, max =  3\n", 5));
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::setGradeRange, minGrade = 1 maxGrade = 3\n", 3));

  EXPECT_EQ("<unset>", Ask(profile, "SetGradeRange", {host.Int(2)}));  // both are needed
  // The refused call left the file as it was.
  EXPECT_EQ("MinGrade=1\nMaxGrade=3\n", pxtest::ReadFile(SlotFile(2, "graderange.dsc")));

  // A file changed behind the object is seen on the next GetGradeRange. 255 passes through even
  // though it is above the maximum.
  pxtest::WriteFile(SlotFile(2, "graderange.dsc"), "MinGrade=255\nMaxGrade=2\n");
  const HostCounts before = CountsOf(host);
  EXPECT_EQ("{\"maxGrade\":2,\"minGrade\":255}", Ask(profile, "GetGradeRange"));
  EXPECT_EQ(before, CountsOf(host));
  host.Destroy(profile);
  // Slot 1 got no range file, so writes go only to the instance's own slot.
  EXPECT_FALSE(pxtest::Exists(SlotFile(1, "graderange.dsc")));
}

TEST_F(PlayerProfile, MethodsWithTheirArguments) {
  void* profile = host.Construct("PX.CPlayerProfile", {host.Int(0)});
  const struct {
    const char* method;
    std::vector<void*> args;
    const char* result;
  } cases[] = {
      {"IsValid", {}, "true"},
      {"SetGrade", {host.Int(3)}, "<unset>"},
      {"GetGrade", {}, "3"},
      {"SetTheme", {host.String("space")}, "<unset>"},
      {"GetTheme", {}, "\"space\""},
      {"SetProfilePicture", {host.String("me.png")}, "<unset>"},
      {"GetProfilePicture", {}, "\"me.png\""},
      {"GetPetOnUI", {}, "true"},
      {"SetPetOnUI", {host.Int(0x100)}, "<unset>"},  // the low 8 bits: 0
      {"GetPetOnUI", {}, "false"},
      {"GetDialogOption", {}, "1"},
      {"SetDialogOption", {host.Int(0)}, "<unset>"},
      {"GetDialogOption", {}, "0"},
      {"SetNumLoginsSinceLastConnect", {host.Int(4)}, "true"},
      {"GetNumLoginsSinceLastConnect", {}, "4"},
      {"SetNumLoginsSinceLastConnect", {}, "false"},
      {"GetBadges", {}, "0"},
      {"AddBadge", {}, "false"},
      {"Save", {}, "true"},
  };
  // Most setters answer no value. SetNumLoginsSinceLastConnect answers true, or false without an
  // argument. AddBadge without an argument is false. Each getter reads back what its setter just
  // stored.
  for (const auto& c : cases) EXPECT_EQ(c.result, Ask(profile, c.method, c.args)) << c.method;
  // The trace shows the 256 as given, not the low 8 bits that were stored.
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::setPetOnUI( 256 ): true\n", 5));
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::GetTheme(): space\n", 5));
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::SetTheme( space )\n", 3));
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::setGrade, grade = 3\n", 3));
  host.Destroy(profile);
  // After Destroy the theme is found in slot 0's profile_private.dsc.
  EXPECT_NE(std::string::npos, pxtest::ReadFile(SlotFile(0, "profile_private.dsc")).find("space"));
}

TEST_F(PlayerProfile, NewProfileNeedsAName) {
  void* profile = host.Construct("PX.CPlayerProfile", {host.Int(1)});
  // Without a name NewProfile answers no value and creates no profile.dsc.
  EXPECT_EQ("<unset>", Ask(profile, "NewProfile"));
  EXPECT_FALSE(pxtest::Exists(SlotFile(1, "profile.dsc")));
  EXPECT_EQ("true", Ask(profile, "NewProfile", {host.String("Ann")}));
  EXPECT_EQ("\"Ann\"", Ask(profile, "GetName"));
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::newProfile, name = Ann\n", 3));
  // Both NewProfile calls trace the level-5 entry line. Only the named one traces the level-3
  // line.
  EXPECT_EQ(2, Traced("PlayerProfilePlugin::newProfile\n", 5));
  EXPECT_EQ("true", Ask(profile, "RemoveProfile"));
  host.Destroy(profile);
}

TEST_F(PlayerProfile, AddBadgeCountsItAndLogsTheAchievement) {
  // The log's current profile is player 2, so the badge record goes to Uploads/2/profile.log.
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_2);
  void* profile = host.Construct("PX.CPlayerProfile", {host.Int(2)});
  EXPECT_EQ("true", Ask(profile, "AddBadge", {host.Int(0x10005)}));
  EXPECT_EQ("1", Ask(profile, "GetBadges"));
  EXPECT_EQ(1, Traced("PlayerProfilePlugin::AddBadge( 65541 ): true\n", 5));
  host.Destroy(profile);
  // The record's tail: type 27, two payload bytes, the badge id's low 16 bits.
  const std::string log = pxtest::ReadFile("/PX/Bulk/Data/Uploads/2/profile.log");
  ASSERT_GE(log.size(), 4u);
  // 0x10005 & 0xFFFF is 0x0005, written low byte first as 05 00, after the type byte 0x1b (27) and
  // the length 2.
  EXPECT_EQ(std::string("\x1b\x02\x05\x00", 4), log.substr(log.size() - 4));
}
