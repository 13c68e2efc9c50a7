// The menu's list: recent titles, filters, the orderings of each platform type, the
// accessory teaser, and the cartridge app with its icon copies.
#include <dirent.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <SparvoJSON/MetaInfo.h>
#include "AloneInProcess.h"
#include "CatalogueFixture.h"
#include "system/GameInfo.h"

using pkgtree::App;
using pkgtree::Package;

namespace {
Package Categorised(const std::string& id, const std::string& category, const std::string& label = "") {
  Package p = App(id, id, id);
  p.meta = "Category=\"" + category + "\"\n";
  if (!label.empty()) p.gameInfo = "{\"IconLabel\": \"" + label + "\"}";
  return p;
}

std::vector<std::string> Sorted(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}
}  // namespace

TEST_F(Catalogue, RecentTitlesAreNotNewAndStaleMembersAreDropped) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Package played = App("Played", "ID-Played", "Played");
  played.version = "1.\"2\"";  // quotes do not count in the version
  pkgtree::WriteProgram(played);
  Package updated = App("Updated", "ID-Updated", "Updated");
  updated.version = "2.0";
  pkgtree::WriteProgram(updated);
  pkgtree::WriteProgram(App("Fresh", "ID-Fresh", "Fresh"));
  const std::string recent = PlayerFolder() + "RecentGames.json";
  pxtest::WriteFile(recent, R"({"ID-Gone": {"Version": "1.0"}, "ID-Played": {"Version": "1.2"},)"
                            R"( "ID-Updated": {"Version": "1.0"}})");

  const std::vector<AppObject> apps = Apps();
  EXPECT_EQ("false", (*Find(apps, "ID-Played"))["_isNew"]);
  EXPECT_EQ("true", (*Find(apps, "ID-Updated"))["_isNew"]);
  EXPECT_EQ("true", (*Find(apps, "ID-Fresh"))["_isNew"]);
  EXPECT_EQ("ID-Played=1.2 ID-Updated=1.0\n", RunPython("import json,sys\nd=json.load(open(sys.argv[1]))\n"
                                                        "print(' '.join(k+'='+d[k]['Version'] for k in sorted(d)))",
                                                        pxtest::Host(recent)));

  // Nothing stale: the file is left as it is.
  pxtest::WriteFile(recent, R"({"ID-Played": {"Version": "1.2"}})");
  Apps();
  EXPECT_EQ(R"({"ID-Played": {"Version": "1.2"}})", pxtest::ReadFile(recent));
}

TEST_F(Catalogue, FiltersByNewCategoryAndIconLabel) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  pkgtree::WriteProgram(Categorised("A-Puzzle", "Puzzle", "Sport"));
  pkgtree::WriteProgram(Categorised("B-New", "NEW", "Music"));
  pkgtree::WriteProgram(Categorised("C-Book", "Book"));
  pxtest::WriteFile(PlayerFolder() + "RecentGames.json", R"({"B-New": {"Version": "1.0.0"}})");

  EXPECT_EQ((std::vector<std::string>{"A-Puzzle", "C-Book"}), Sorted(Ids(Apps("New"))));
  EXPECT_EQ("New", gSortingPopUpSelection.raw());
  // In lower case it is a category name, compared without letter case.
  EXPECT_EQ((std::vector<std::string>{"B-New"}), Ids(Apps("new")));
  EXPECT_EQ((std::vector<std::string>{"A-Puzzle"}), Ids(Apps("pUZZLE")));
  EXPECT_EQ((std::vector<std::string>{}), Ids(Apps("Nothing")));
  EXPECT_EQ((std::vector<std::string>{"A-Puzzle", "B-New", "C-Book"}), Sorted(Ids(Apps("All"))));
  EXPECT_EQ((std::vector<std::string>{"A-Puzzle", "B-New", "C-Book"}), Sorted(Ids(Apps())));
  EXPECT_EQ("All", gSortingPopUpSelection.raw());

  // "HideIconLabel", one separator, the label: records with that label go.
  EXPECT_EQ((std::vector<std::string>{"B-New", "C-Book"}), Sorted(Ids(Apps("HideIconLabel_Sport"))));
  EXPECT_EQ("Sport", gSortingPopUpSelection.raw());
  EXPECT_EQ((std::vector<std::string>{"A-Puzzle", "C-Book"}), Sorted(Ids(Apps("HideIconLabel:Music"))));
  // The word alone, or with only the separator, hides the records without a label.
  EXPECT_EQ((std::vector<std::string>{"A-Puzzle", "B-New"}), Sorted(Ids(Apps("HideIconLabel"))));
  EXPECT_EQ("", gSortingPopUpSelection.raw());
  EXPECT_EQ((std::vector<std::string>{"A-Puzzle", "B-New"}), Sorted(Ids(Apps("HideIconLabel_"))));
}

// Platform type 2: a new featured title first, every other by title as GLib collates them.
TEST_F(Catalogue, TitleOrderWithTheFeaturedTitleFirst) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Plovix::Tessel::Host::SetPlatformName("Tamsel");
  const std::vector<std::string> titles = {"zebra", "Apple", "Éclair", "banana", "Eagle", "apple pie", "Ω", "10 Cats"};
  for (size_t i = 0; i < titles.size(); ++i) {
    pkgtree::WriteProgram(App("T" + std::to_string(i), "ID-T" + std::to_string(i), titles[i]));
  }
  pkgtree::WriteProgram(App("Featured", "HOV2-0x00180016-000000", "mmm"));
  std::vector<std::string> expected = titles;
  expected.push_back("mmm");
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return g_utf8_collate(a.c_str(), b.c_str()) < 0; });
  std::vector<std::string> quoted;
  for (const std::string& t : expected) quoted.push_back(Quoted(t));

  std::vector<std::string> featuredFirst = quoted;
  featuredFirst.erase(std::find(featuredFirst.begin(), featuredFirst.end(), "\"mmm\""));
  featuredFirst.insert(featuredFirst.begin(), "\"mmm\"");
  EXPECT_EQ(featuredFirst, Column(Apps(), "_title"));

  // Once played it is sorted like the others.
  pxtest::WriteFile(PlayerFolder() + "RecentGames.json", R"({"HOV2-0x00180016-000000": {"Version": "1.0.0"}})");
  EXPECT_EQ(quoted, Column(Apps(), "_title"));
}

// Two folders of the featured title, both new, among enough others that the sort partitions:
// both come first, by title, and the sort stays within the list.
TEST_F(Catalogue, TwoNewFeaturedTitlesComeFirstByTitle) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Plovix::Tessel::Host::SetPlatformName("Tamsel");
  std::vector<std::string> expected = {"\"Featured A\"", "\"Featured B\""};
  for (int i = 0; i < 30; ++i) {
    const std::string title = "Title " + std::string(i < 10 ? "0" : "") + std::to_string(i);
    pkgtree::WriteProgram(App("T" + std::to_string(i), "ID-T" + std::to_string(i), title));
    expected.push_back(Quoted(title));
  }
  pkgtree::WriteProgram(App("FeaturedB", "HOV2-0x00180016-000000", "Featured B"));
  pkgtree::WriteProgram(App("FeaturedA", "HOV2-0x00180016-000000", "Featured A"));
  EXPECT_EQ(expected, Column(Apps(), "_title"));
}

// Platform type 4: sort numbers (the player's order document first, else the language's), then titles.
TEST_F(Catalogue, SortNumberThenTitleWithTheOrderDocument) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Plovix::Tessel::Host::SetPlatformName("TUVA");
  struct Item {
    const char* id;
    const char* title;
    int sortNumber;  // in GameInfo.json; 0 writes none
  } items[] = {
      {"ID-A", "Delta", 5}, {"ID-B", "Alpha", 5}, {"ID-C", "Charlie", 1}, {"ID-D", "Bravo", 0}, {"ID-E", "Echo", 0}};
  for (const Item& item : items) {
    Package p = App(item.id, item.id, item.title);
    if (item.sortNumber != 0) p.gameInfo = "{\"SortNumber\": " + std::to_string(item.sortNumber) + "}";
    pkgtree::WriteProgram(p);
  }
  EXPECT_EQ((std::vector<std::string>{"ID-C", "ID-B", "ID-A", "ID-D", "ID-E"}), Ids(Apps()));

  // The language's order document when the player has none.
  const std::string language = "/PX/Base/TuvaAssets_" + CSystemData::Instance()->GetLocaleCode().raw().substr(0, 2) +
                               "/Data/ProgramFileAppOrder.json";
  pxtest::WriteFile(language, R"({"ID-E": 0, "ID-A": 2})");
  EXPECT_EQ((std::vector<std::string>{"ID-E", "ID-C", "ID-A", "ID-B", "ID-D"}), Ids(Apps()));
  // The player's own document wins.
  pxtest::WriteFile(PlayerFolder() + "ProgramFileAppOrder.json", R"({"ID-D": 3, "ID-C": 9})");
  const std::vector<AppObject> apps = Apps();
  EXPECT_EQ((std::vector<std::string>{"ID-D", "ID-B", "ID-A", "ID-C", "ID-E"}), Ids(apps));
  EXPECT_EQ("3", (*Find(apps, "ID-D"))["_sortNumber"]);
}

// Platform types 3 and 5: sort numbers, then install times; books by priority, played ones
// before new ones, then install time.
TEST_F(Catalogue, SortNumberThenInstallTimeAndTheBookOrder) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Plovix::Tessel::Host::SetPlatformName("VESTRIMA");
  struct Item {
    const char* id;
    const char* gameInfo;
    std::time_t installed;
  } items[] = {
      {"ID-A", R"({"SortNumber": 2, "BookPriority": 1})", 3000},
      {"ID-B", R"({"SortNumber": 2, "BookPriority": 1})", 1000},
      {"ID-C", R"({"SortNumber": 1, "BookPriority": 1})", 2000},
      {"ID-D", R"({"BookPriority": 0})", 500},
      {"ID-E", R"({"SortNumber": 7})", 100},
  };
  for (const Item& item : items) {
    Package p = Categorised(item.id, "Book");
    p.gameInfo = item.gameInfo;
    p.installTime = item.installed;
    pkgtree::WriteProgram(p);
  }
  Plovix::Tessel::Host::ClearCapturedDebug();
  EXPECT_EQ((std::vector<std::string>{"ID-C", "ID-B", "ID-A", "ID-E", "ID-D"}), Ids(Apps()));
  EXPECT_TRUE(Traced(1, "SystemPlugin::getProgramFileApps - Vestrima - getting ready to sort\n"));
  EXPECT_TRUE(Traced(1, "SystemPlugin::getProgramFileApps - Vestrima - sort file not found\n"));

  // Books: priority 0, then the priority-1 books with the played one first, then by install
  // time; priority 50 last.
  pxtest::WriteFile(PlayerFolder() + "RecentGames.json", R"({"ID-A": {"Version": "1.0.0"}})");
  EXPECT_EQ((std::vector<std::string>{"ID-D", "ID-A", "ID-B", "ID-C", "ID-E"}), Ids(Apps("Book")));
}

TEST_F(Catalogue, BremonaSortsLikeVestrimaWithTheSlatOrderDocument) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Plovix::Tessel::Host::SetPlatformName("Bremona");
  Package a = App("A", "ID-A", "A");
  a.installTime = 1000;
  pkgtree::WriteProgram(a);
  Package b = App("B", "ID-B", "B");
  b.installTime = 2000;
  pkgtree::WriteProgram(b);
  EXPECT_EQ((std::vector<std::string>{"ID-A", "ID-B"}), Ids(Apps()));
  const std::string language = "/PX/Base/SlatAssets_" + CSystemData::Instance()->GetLocaleCode().raw().substr(0, 2) +
                               "/Data/ProgramFileAppOrder.json";
  pxtest::WriteFile(language, R"({"ID-B": 1})");
  Plovix::Tessel::Host::ClearCapturedDebug();
  EXPECT_EQ((std::vector<std::string>{"ID-B", "ID-A"}), Ids(Apps()));
  EXPECT_TRUE(Traced(1, "SystemPlugin::getProgramFileApps - Vestrima - sort file exists " + language + "\n"));
}

TEST_F(Catalogue, TheTeaserGoesLastUntilAnAccessoryIsSeen) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  Plovix::Tessel::Host::SetPlatformName("Tamsel");
  pkgtree::WriteProgram(App("Teaser", "ID-Teaser", "AccessoryTeaser"));
  pkgtree::WriteProgram(App("Zoo", "ID-Zoo", "Zoo"));
  pkgtree::WriteProgram(App("Yak", "ID-Yak", "Yak"));
  std::vector<AppObject> apps = Apps();
  EXPECT_EQ((std::vector<std::string>{"\"Yak\"", "\"Zoo\"", "\"AccessoryTeaser\""}), Column(apps, "_title"));
  EXPECT_EQ("false", apps.back()["_isNew"]);

  Package accessory = App("Gadget", "ID-Gadget", "Gadget");
  accessory.meta = "AppClass=\"Accessory\"\n";
  pkgtree::WriteProgram(accessory);
  Plovix::Tessel::Host::ClearCapturedDebug();
  apps = Apps();
  EXPECT_EQ((std::vector<std::string>{"\"Gadget\"", "\"Yak\"", "\"Zoo\""}), Column(apps, "_title"));
  EXPECT_EQ("true", apps[0]["_isAccessoryApp"]);
  EXPECT_TRUE(Traced(5, "***************** DELETING *********** 0\n"));

  // Once seen, the teaser stays away for the process.
  pxtest::RemoveAll("/PX/Bulk/ProgramFiles/Gadget");
  EXPECT_EQ((std::vector<std::string>{"\"Yak\"", "\"Zoo\""}), Column(Apps(), "_title"));
}

TEST_F(Catalogue, TheCartridgeAppAndItsIconCopies) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  void* none = host.Call("PX.CSystem", "GetCartridgeApp");
  EXPECT_EQ("<unset>", host.Describe(none));
  host.Release(none);

  pxtest::WriteFile("/tmp/Cart/old.png", "left from before");
  Package first = App("One", "ID-One", "One");
  first.icon = "one.png";
  first.gameInfo = R"({"LargeIcon": "one-large.png"})";
  first.files["one-large.png"] = "large one";
  pkgtree::WriteCartridge(first);
  Package second = App("Two", "ID-Two", "Two");
  second.icon = "two.png";
  pkgtree::WriteCartridge(second);
  Package ignored = App("Game", "ID-Game", "Game");
  ignored.type = "Game";
  pkgtree::WriteCartridge(ignored);

  // The first application folder in directory order is the cartridge's app.
  std::string firstId;
  DIR* dir = opendir(pxtest::Host(pkgtree::kCartridge).c_str());
  ASSERT_NE(nullptr, dir);
  while (struct dirent* e = readdir(dir)) {
    if (std::string(e->d_name) == "One" || std::string(e->d_name) == "Two") {
      firstId = "ID-" + std::string(e->d_name);
      break;
    }
  }
  closedir(dir);

  const HostCounts before = CountsOf(host);
  void* result = host.Call("PX.CSystem", "GetCartridgeApp");
  ASSERT_NE(nullptr, host.ObjectOf(result));
  const AppObject app = ObjectOf(host.ObjectOf(result));
  host.Release(result);
  EXPECT_EQ(before, CountsOf(host));
  EXPECT_EQ(Quoted(firstId), app["_packageId"]);
  EXPECT_EQ("true", app["_isNew"]);
  const bool oneFirst = firstId == "ID-One";
  // The data library's answer for the package, handed on unchanged.
  const OZM::CMetaInfo meta(pkgtree::kCartridge + (oneFirst ? "One" : "Two"));
  EXPECT_EQ(std::to_string(static_cast<int32_t>(meta.CheckCartDependencies())), app["_cartDependency"]);
  EXPECT_EQ(oneFirst ? "\"/tmp/Cart//one.png\"" : "\"/tmp/Cart//two.png\"", app["_iconPath"]);
  EXPECT_EQ(oneFirst ? "\"/tmp/Cart//one-large.png\"" : "\"\"", app["_largeIconPath"]);
  // "/tmp/Cart/" was emptied once for the scan: both packages' copies are there.
  EXPECT_FALSE(pxtest::Exists("/tmp/Cart/old.png"));
  EXPECT_EQ("icon of ID-One", pxtest::ReadFile("/tmp/Cart/one.png"));
  EXPECT_EQ("icon of ID-Two", pxtest::ReadFile("/tmp/Cart/two.png"));
  EXPECT_EQ("large one", pxtest::ReadFile("/tmp/Cart/one-large.png"));
  EXPECT_EQ("All", gSortingPopUpSelection.raw());
}

TEST_F(Catalogue, NoProgramFilesFolderGivesAnEmptyList) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type, which orders the list, is cached for the process
  pxtest::RemoveAll("/PX/Bulk/ProgramFiles");
  EXPECT_TRUE(Apps().empty());
}
