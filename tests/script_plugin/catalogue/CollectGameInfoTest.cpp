// What one package folder becomes in the catalogue: skip rules, defaults, GameInfo.json
// members, the device-family icon rules and the legacy titles.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"

using pkgtree::App;
using pkgtree::Package;

// Each package below carries one trait that may keep it out of the list, and the sorted ids after
// the call show which traits do: a doom file, the type "Game", DeviceHidden=1, and device access 0
// unless ProfileAccess names the current player; "Mine" lists 0 and 1, and SetUp made player 1
// current, so it stays while "Theirs" (only 2) goes.
TEST_F(Catalogue, SkippedPackagesAreAbsentAndTheCartridgeIgnoresAccess) {
  pkgtree::WriteProgram(App("Shown", "ID-Shown", "Shown"));
  Package doomed = App("Doomed", "ID-Doomed", "Doomed");
  doomed.doom = true;
  pkgtree::WriteProgram(doomed);
  Package game = App("Game", "ID-Game", "Game");
  game.type = "Game";
  pkgtree::WriteProgram(game);
  Package lower = App("Lower", "ID-Lower", "Lower");
  lower.type = "application";  // the type compares without letter case
  pkgtree::WriteProgram(lower);
  Package hidden = App("Hidden", "ID-Hidden", "Hidden");
  hidden.meta = "DeviceHidden=1\n";
  pkgtree::WriteProgram(hidden);
  Package closed = App("Closed", "ID-Closed", "Closed");
  closed.deviceAccess = "0";
  pkgtree::WriteProgram(closed);
  Package mine = App("Mine", "ID-Mine", "Mine");
  mine.deviceAccess = "0";
  mine.meta = "ProfileAccess=0,1\n";
  pkgtree::WriteProgram(mine);
  Package theirs = App("Theirs", "ID-Theirs", "Theirs");
  theirs.deviceAccess = "0";
  theirs.meta = "ProfileAccess=2\n";
  pkgtree::WriteProgram(theirs);
  // A meta.inf holding only a type and an id fails the data library's validity check, and that
  // failure is traced at level 2; the empty folder and the loose file add nothing to the list.
  pxtest::WriteFile(pkgtree::kProgramFiles + "Broken/meta.inf", "Type=\"Application\"\nPackageID=\"ID-Broken\"\n");
  pxtest::MakeDirs(pkgtree::kProgramFiles + "Empty");
  pxtest::WriteFile(pkgtree::kProgramFiles + "loose.txt", "not a folder");

  // Only trace lines written by the one scan below remain to be matched by Traced.
  Plovix::Tessel::Host::ClearCapturedDebug();
  std::vector<std::string> ids = Ids(Apps());
  // The list's order is not under test here, so the ids are sorted before comparing.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ((std::vector<std::string>{"ID-Lower", "ID-Mine", "ID-Shown"}), ids);
  EXPECT_TRUE(Traced(2, "OZM::CMetaInfo::IsValid == false!!!\n"));

  // The same closed package on the cartridge is shown: access is not enforced there.
  pkgtree::WriteCartridge(closed);
  // Called without arguments; the result must hold an object before its properties can be read.
  void* result = host.Call("PX.CSystem", "GetCartridgeApp");
  ASSERT_NE(nullptr, host.ObjectOf(result));
  EXPECT_EQ("\"ID-Closed\"", ObjectOf(host.ObjectOf(result))["_packageId"]);
  host.Release(result);
}

// No GameInfo.json is written, so every property comes from meta.inf, the folder path or a
// built-in default.
TEST_F(Catalogue, APackageWithoutGameInfoTakesTheDefaults) {
  Package p = App("Plain", "ID-Plain", "Plain Name");
  p.device = "TumbletRanger";
  // The version is set, but none of the names checked below carries it.
  p.version = "2.\"0\"";
  p.meta = "Category=\"Puzzle\"\n";
  pkgtree::WriteProgram(p);
  const std::vector<AppObject> apps = Apps();
  ASSERT_EQ(1u, apps.size());
  const AppObject& app = apps[0];
  // The names are checked in the order the plug-in sets them, not sorted, so adding or moving a
  // property changes this list.
  EXPECT_EQ(
      (std::vector<std::string>{"_adjustIcon", "_packageId",    "_sortNumber", "_subtitleY",      "_iconLabel",
                                "_device",     "_subtitleSize", "_titleSize",  "_isAccessoryApp", "_cartDependency",
                                "_category",   "_isNew",        "_isKobiGame", "_audioPath",      "_largeIconPath",
                                "_subtitle",   "_iconPath",     "_title",      "_appPath",        "_isApp"}),
      app.names);
  // Values as the host describes them: strings quoted, numbers and booleans bare, audio as an
  // empty array; sort number defaults to 2147483647 (the largest 32-bit int), new is true because
  // no RecentGames.json exists, and the icon and app paths join the folder with meta.inf's file
  // names.
  const std::map<std::string, std::string> expected = {
      {"_adjustIcon", "false"},
      {"_packageId", "\"ID-Plain\""},
      {"_sortNumber", "2147483647"},
      {"_subtitleY", "0"},
      {"_iconLabel", "\"\""},
      {"_device", "\"TumbletRanger\""},
      {"_subtitleSize", "0"},
      {"_titleSize", "0"},
      {"_isAccessoryApp", "false"},
      {"_cartDependency", "0"},
      {"_category", "\"Puzzle\""},
      {"_isNew", "true"},
      {"_isKobiGame", "false"},
      {"_audioPath", "[]"},
      {"_largeIconPath", "\"\""},
      {"_subtitle", "\"\""},
      {"_iconPath", "\"/PX/Bulk/ProgramFiles/Plain/icon.png\""},
      {"_title", "\"Plain Name\""},
      {"_appPath", "\"/PX/Bulk/ProgramFiles/Plain/main.swf\""},
      {"_isApp", "true"},
  };
  // Comparing whole maps makes any extra or missing property fail as well as a wrong value.
  EXPECT_EQ(expected, app.props);

  // A GameInfo.json that does not load leaves every default too.
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Plain/GameInfo.json", "{\"Title\": \"Half");
  // A fresh scan reads the file again; the truncated JSON does not load, so nothing changes.
  EXPECT_EQ(expected, Apps().at(0).props);
}

// Audio as one string becomes a one-element array of the path under the package folder, an array
// maps each entry the same way, and a number gives an empty array.
TEST_F(Catalogue, GameInfoMembersAndTheirTypes) {
  struct Case {
    const char* folder;
    const char* gameInfo;
    const char* audio;
  } cases[] = {
      {"Text", R"({"Audio": "intro.ogg"})", R"(["/PX/Bulk/ProgramFiles/Text/intro.ogg"])"},
      {"Array", R"({"Audio": ["a.ogg", "b.ogg"]})",
       R"(["/PX/Bulk/ProgramFiles/Array/a.ogg","/PX/Bulk/ProgramFiles/Array/b.ogg"])"},
      {"Number", R"({"Audio": 7})", "[]"},
      {"Full", R"({"Title": "Full Title", "Subtitle": "Sub", "LargeIcon": "big.png", "TitleSize": 1.5,
                  "SubtitleSize": 12, "SubtitleY": -3, "IconLabel": "Sport", "SortNumber": 4, "BookPriority": 9})",
       "[]"},
      {"Odd", R"({"Title": 5, "TitleSize": "big", "SortNumber": "first", "IconLabel": false})", "[]"},
  };
  // All five packages are written first so that one scan lists them together.
  for (const Case& c : cases) {
    Package p = App(c.folder, std::string("ID-") + c.folder, c.folder);
    p.gameInfo = c.gameInfo;
    pkgtree::WriteProgram(p);
  }
  // One call serves every case; each app is found by its id, since list order is not checked here.
  const std::vector<AppObject> apps = Apps();
  for (const Case& c : cases) {
    const AppObject* app = Find(apps, std::string("ID-") + c.folder);
    ASSERT_NE(nullptr, app) << c.folder;
    EXPECT_EQ(c.audio, (*app)["_audioPath"]) << c.folder;
  }
  // LargeIcon is joined to the package folder like the icon; TitleSize keeps its fraction (1.5)
  // and SubtitleY its sign (-3).
  const AppObject& full = *Find(apps, "ID-Full");
  EXPECT_EQ("\"Full Title\"", full["_title"]);
  EXPECT_EQ("\"Sub\"", full["_subtitle"]);
  EXPECT_EQ("\"/PX/Bulk/ProgramFiles/Full/big.png\"", full["_largeIconPath"]);
  EXPECT_EQ("1.5", full["_titleSize"]);
  EXPECT_EQ("12", full["_subtitleSize"]);
  EXPECT_EQ("-3", full["_subtitleY"]);
  EXPECT_EQ("\"Sport\"", full["_iconLabel"]);
  EXPECT_EQ("4", full["_sortNumber"]);
  // Members of another type leave the defaults.
  const AppObject& odd = *Find(apps, "ID-Odd");
  // Title 5 is a number, so the title stays the name from meta.inf, here the folder name.
  EXPECT_EQ("\"Odd\"", odd["_title"]);
  // TitleSize "big" leaves 0, SortNumber "first" leaves the default and IconLabel false leaves the
  // empty string.
  EXPECT_EQ("0", odd["_titleSize"]);
  EXPECT_EQ("2147483647", odd["_sortNumber"]);
  EXPECT_EQ("\"\"", odd["_iconLabel"]);
}

// KobiTitles.json maps three-letter codes to titles; each case below is a legacy title reached a
// different way, and every one also writes a GameInfo.json title to show when the legacy list
// overrides it.
TEST_F(Catalogue, LegacyTitlesTakeTheirTitleFromTheLegacyList) {
  pxtest::WriteFile("/PX/Base/KobiPatches/KobiTitles.json", R"({"ABC": "Alphabet Trip", "ZPK": "Zoo Park"})");
  struct Case {
    const char* folder;
    const char* id;
    const char* device;
    const char* meta;
    const char* title;
    const char* subtitle;
  } cases[] = {
      {"Quest", "ID-Quest", "Kobi", "3LD=\"QVA\"\n", "\"\\nStarfall Quest\"", "\"and the Hidden Valley\""},
      {"Listed", "ID-Listed", "", "CompatibilityMode=\"Kobi\"\n3LD=\"ABC\"\nCategory=\"Music\"\n", "\"Alphabet Trip\"",
       "\"\""},
      {"Zoo", "KOBI-0x000F0005-000000", "Kobi", "", "\"Zoo Park\"", "\"\""},
      {"Unlisted", "ID-Unlisted", "Kobi", "3LD=\"XYZ\"\n", "\"From GameInfo\"", "\"\""},
  };
  // "Listed" has no device but CompatibilityMode "Kobi"; "Zoo" has no 3LD member and gets its
  // title from its package id alone; "Unlisted" names a code absent from the list and keeps its
  // GameInfo.json title.
  for (const Case& c : cases) {
    Package p = App(c.folder, c.id, c.folder);
    p.device = c.device;
    p.meta = c.meta;
    p.gameInfo = R"({"Title": "From GameInfo"})";
    pkgtree::WriteProgram(p);
  }
  const std::vector<AppObject> apps = Apps();
  for (const Case& c : cases) {
    const AppObject* app = Find(apps, c.id);
    ASSERT_NE(nullptr, app) << c.folder;
    // The host's description keeps a line break as it is.
    std::string title = c.title;
    const size_t escape = title.find("\\n");
    if (escape != std::string::npos) title.replace(escape, 2, "\n");
    EXPECT_EQ(title, (*app)["_title"]) << c.folder;
    EXPECT_EQ(c.subtitle, (*app)["_subtitle"]) << c.folder;
    // Every legacy title is marked as such and gets the category "Game", even "Listed", whose
    // meta.inf says "Music".
    EXPECT_EQ("true", (*app)["_isKobiGame"]) << c.folder;
    EXPECT_EQ("\"Game\"", (*app)["_category"]) << c.folder;
  }
}

// On ORB the Foliant devices' default icons are adapted and IconHOVS replaces the icon; on SLAT
// the Tumblet devices' are adapted and IconZEMS is used; on ZUK nothing is adapted and neither own
// icon is used.
TEST_F(Catalogue, TheDeviceFamilyDecidesWhichIconsNeedAdapting) {
  struct Case {
    const char* folder;
    const char* device;
    const char* gameInfo;
  } packages[] = {
      {"Foliant", "FoliantRanger", ""},
      {"Foliant2", "Foliant2Ranger", ""},
      {"FoliantOwn", "FoliantRanger", R"({"IconHOVS": "hovs.png", "IconZEMS": "zems.png"})"},
      {"Tumblet", "TumbletRanger", ""},
      {"TumbletPlus", "TumbletRangerPlus", ""},
      {"TumbletOwn", "TumbletRanger", R"({"IconHOVS": "hovs.png", "IconZEMS": "zems.png"})"},
  };
  // The packages are written once; each expectation below rescans them under its own family.
  for (const Case& c : packages) {
    Package p = App(c.folder, std::string("ID-") + c.folder, c.folder);
    p.device = c.device;
    p.gameInfo = c.gameInfo;
    pkgtree::WriteProgram(p);
  }
  struct Expect {
    const char* family;
    const char* folder;
    const char* adjust;
    const char* icon;
  } expectations[] = {
      {"ORB", "Foliant", "true", "icon.png"},      {"ORB", "Foliant2", "true", "icon.png"},
      {"ORB", "FoliantOwn", "false", "hovs.png"},  {"ORB", "Tumblet", "false", "icon.png"},
      {"ORB", "TumbletOwn", "false", "hovs.png"},  {"SLAT", "Tumblet", "true", "icon.png"},
      {"SLAT", "TumbletPlus", "true", "icon.png"}, {"SLAT", "TumbletOwn", "false", "zems.png"},
      {"SLAT", "Foliant", "false", "icon.png"},    {"SLAT", "FoliantOwn", "false", "zems.png"},
      {"ZUK", "Foliant", "false", "icon.png"},     {"ZUK", "TumbletOwn", "false", "icon.png"},
  };
  for (const Expect& e : expectations) {
    // The family is set before each call, and the next scan already follows it.
    Plovix::Tessel::Host::SetPlatformFamily(e.family);
    const AppObject* app = nullptr;
    const std::vector<AppObject> apps = Apps();
    app = Find(apps, std::string("ID-") + e.folder);
    ASSERT_NE(nullptr, app) << e.folder;
    EXPECT_EQ(e.adjust, (*app)["_adjustIcon"]) << e.family << " " << e.folder;
    EXPECT_EQ(Quoted("/PX/Bulk/ProgramFiles/" + std::string(e.folder) + "/" + e.icon), (*app)["_iconPath"])
        << e.family << " " << e.folder;
  }
}

// A title is started from its own folder: one whose module name leaves it is not listed.
TEST_F(Catalogue, ATitleWhoseModuleLeavesItsFolderIsNotListed) {
  // Relative module paths inside the folder are joined to it, even nested ones; a path with "..",
  // a rooted path or a colon keeps the package out of the list.
  struct Case {
    const char* folder;
    const char* appSo;
    const char* appPath;  // nullptr: not listed
  } cases[] = {
      {"Plain", "main.swf", "/PX/Bulk/ProgramFiles/Plain/main.swf"},
      {"Nested", "bin/arm/Game.so", "/PX/Bulk/ProgramFiles/Nested/bin/arm/Game.so"},
      {"Climb", "../../Data/Local/1/PKG/sharedobjects/ns/w.so", nullptr},
      {"Back", "x/../main.so", nullptr},
      {"Rooted", "/PX/Bulk/Data/Local/1/PKG/w.so", nullptr},
      {"Colon", "a:b.so", nullptr},
  };
  for (const auto& c : cases) {
    Package p = App(c.folder, std::string("ID-") + c.folder, c.folder);
    p.appSo = c.appSo;
    pkgtree::WriteProgram(p);
  }
  // Keyed by quoted id, so a missing package shows as a zero count.
  std::map<std::string, std::string> listed;
  for (const AppObject& app : Apps()) listed[app["_packageId"]] = app["_appPath"];
  for (const auto& c : cases) {
    const std::string id = std::string("\"ID-") + c.folder + "\"";
    if (c.appPath == nullptr) {
      EXPECT_EQ(0u, listed.count(id)) << c.appSo;
    } else {
      EXPECT_EQ(std::string("\"") + c.appPath + "\"", listed[id]) << c.appSo;
    }
  }
}
