// PX.CTrailers over trailer packages in the downloads folder: the platform rows, which
// packages qualify, the player's watched and order documents (and the system's fallback
// order), both orderings and the cap of 25.
#include <gtest/gtest.h>

#include "ContentSupport.h"

using contenttest::Trailer;
using recordtest::Described;

namespace {
std::string Get(pxscript::ScriptHost& host) { return Described(host, host.Call("PX.CTrailers", "get")); }

// The "_name" values of a described trailer array, in order.
std::string Names(const std::string& described) {
  std::string out;
  for (size_t at = described.find("\"_name\":\""); at != std::string::npos;
       at = described.find("\"_name\":\"", at + 1)) {
    const size_t start = at + 9;
    out += (out.empty() ? "" : " ") + described.substr(start, described.find('"', start) - start);
  }
  return out;
}

// Per-player local data folder keyed by package id. For example, PlayerFolder(0,
// "SLAT-0x001E0010-000000") gives "/PX/Bulk/Data/Local/0/SLAT-0x001E0010-000000/".
std::string PlayerFolder(int player, const std::string& packageId) {
  return "/PX/Bulk/Data/Local/" + std::to_string(player) + "/" + packageId + "/";
}

class Trailers : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    recordtest::SelectPlayer(0);
  }
};

// One platform's expectations: `platform` and `type` are passed to PX_REQUIRE_PLATFORM,
// `productId` is compared against the packages' product ids, and `packageId` names the player
// folder holding the watched document.
struct PlatformRow {
  const char* platform;
  int type;
  const char* productId;  // "" for a platform without trailers
  const char* packageId;
};

class TrailerPlatforms : public Trailers, public ::testing::WithParamInterface<PlatformRow> {};
}  // namespace

// Each row: only its product id qualifies, and the watched document is the one in the
// folder of its trailer package id.
TEST_P(TrailerPlatforms, ProductIdAndPackageIdOfThePlatform) {
  const PlatformRow row = GetParam();
  PX_REQUIRE_PLATFORM(row.platform, row.type);
  // Three trailers, each with a different product id. Each row's productId is written without the
  // leading zeros the packages carry.
  Trailer("A", "1-Alpha", "0x00170032", "\"TrackingId\": \"ta\", \"Version\": 2");
  Trailer("B", "2-Beta", "0x001E0010", "\"TrackingId\": \"tb\", \"Version\": 2");
  Trailer("C", "3-Gamma", "0x00170033", "\"TrackingId\": \"tc\", \"Version\": 2");
  // A row with an empty product id expects no trailers, and it needs no watched document.
  if (row.productId[0] == '\0') {
    EXPECT_EQ("[]", Get(host));
    return;
  }
  // ta and tb are recorded as watched at version 2, equal to their Version, so whichever trailer
  // is listed is not new.
  pxtest::WriteFile(PlayerFolder(0, row.packageId) + "TrailersWatched.json", "{\"ta\": 2, \"tb\": 2}");
  const std::string result = Get(host);
  // Rows with product id 0x1E0010 expect Beta. The others expect Alpha. Gamma's id matches no row.
  const bool slat = std::string(row.productId) == "0x1E0010";
  EXPECT_EQ(slat ? "2-Beta" : "1-Alpha", Names(result));
  EXPECT_NE(std::string::npos, result.find("\"_isNew\":false")) << result;
  EXPECT_EQ(1, recordtest::Traced("PX_CTrailers::get() 3 \n", 5));
}

INSTANTIATE_TEST_SUITE_P(Rows, TrailerPlatforms,
                         ::testing::Values(PlatformRow{"Tamsel", 2, "0x170032", "WEK3-0x00170032-000000"},
                                           PlatformRow{"Bremona", 3, "0x1E0010", "SLAT-0x001E0010-000000"},
                                           PlatformRow{"TUVA", 4, "0x170032", "WEK3-0x00170032-000000"},
                                           PlatformRow{"VESTRIMA", 5, "0x1E0010", "ZEM2-0x001E0010-000000"},
                                           PlatformRow{"Kobi", 1, "", ""}),
                         [](const ::testing::TestParamInfo<PlatformRow>& info) {
                           // Instances are named after the platform type, for example
                           // Rows/TrailerPlatforms/3.
                           return std::to_string(info.param.type);
                         });

TEST_F(Trailers, AnObjectOfNinePropertiesPerTrailer) {
  PX_REQUIRE_PLATFORM("Bremona", 3);
  const std::string a =
      Trailer("A", "Alpha", "0x001E0010",
              "\"TrackingId\": \"ta\", \"Version\": 1, \"LargeIcon\": \"big.png\", \"Icon\": \"i.png\","
              "\"IconLabel\": \"New!\", \"Category\": \"Games\"");
  // Beta has only a TrackingId, and its preview image comes from PreviewImage in its meta. Alpha's
  // preview is its LargeIcon, as the expected text shows.
  const std::string b = Trailer("B", "Beta", "0x001E0010", "\"TrackingId\": \"tb\"", "PreviewImage=\"pre.png\"\n");
  // The order document ranks tb as 1 and ta as 2, so Beta comes first with _sortNumber 1. Alpha
  // has Version 1 and nothing watched, so its _isNew is true. Beta has no Version, so its _isNew
  // is false.
  pxtest::WriteFile(PlayerFolder(0, "SLAT-0x001E0010-000000") + "TrailerOrder.json", "{\"ta\": 2, \"tb\": 1}");
  const HostCounts before = CountsOf(host);
  // Every object carries the same nine keys, in alphabetical order.
  EXPECT_EQ(
      "[{\"_category\":\"\",\"_device\":\"Tablet\",\"_iconLabel\":\"\",\"_iconPath\":\"\",\"_isNew\":false,"
      "\"_jsonPath\":\"" +
          b + "/TrailerInfo.json\",\"_name\":\"Beta\",\"_previewImage\":\"" + b +
          "/pre.png\",\"_sortNumber\":1},"
          "{\"_category\":\"Games\",\"_device\":\"Tablet\",\"_iconLabel\":\"New!\",\"_iconPath\":\"" +
          a + "/i.png\",\"_isNew\":true,\"_jsonPath\":\"" + a +
          "/TrailerInfo.json\",\"_name\":\"Alpha\","
          "\"_previewImage\":\"" +
          a + "/big.png\",\"_sortNumber\":2}]",
      Get(host));
  EXPECT_EQ(before, CountsOf(host));
  EXPECT_EQ(1, recordtest::Traced("PX_CTrailers::get()\n", 5));
  EXPECT_EQ(1, recordtest::Traced("PX_CTrailers::get() 4 \n", 5));  // nothing watched yet
}

TEST_F(Trailers, OnlyPackagesTheLocaleAndThePlayerMayHave) {
  PX_REQUIRE_PLATFORM("Bremona", 3);
  // The player is profile 1 and the locale is fr-fr.
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\nLocale=fr-fr\n");
  const std::string info = "\"TrackingId\": \"t\", \"Version\": 1";
  // "Shown" excludes "fr", which is not the full locale fr-fr, so it is kept. "Excluded" names
  // fr-fr itself.
  Trailer("Shown", "Shown", "0x001E0010", info, "LocaleExclude=de-de,fr\n");
  Trailer("Excluded", "Excluded", "0x001E0010", info, "LocaleExclude=de-de,fr-fr\n");
  // These three have deviceAccess "0". Slot1's ProfileAccess lists 0 and 1 and it is shown. Slot2
  // lists only 2, and NoList has no list; both are absent.
  Trailer("Slot1", "Slot1", "0x001E0010", info, "ProfileAccess=0,1\n", "0");
  Trailer("Slot2", "Slot2", "0x001E0010", info, "ProfileAccess=2\n", "0");
  Trailer("NoList", "NoList", "0x001E0010", info, "", "0");
  Trailer("Doomed", "Doomed", "0x001E0010", info, "", "1");
  pxtest::WriteFile(contenttest::kDownloads + "Doomed/doom", "");
  // Removing TrailerInfo.json drops the package. Broken's unparsable TrailerInfo.json still lets
  // it be listed.
  pxtest::RemoveAll(Trailer("NoInfo", "NoInfo", "0x001E0010", info) + "/TrailerInfo.json");
  pxtest::WriteFile(Trailer("Broken", "Broken", "0x001E0010", info) + "/TrailerInfo.json", "{not json");

  const std::string names = Names(Get(host));
  for (const char* shown : {"Shown", "Slot1", "Broken"}) EXPECT_NE(std::string::npos, names.find(shown)) << names;
  for (const char* absent : {"Excluded", "Slot2", "NoList", "Doomed", "NoInfo"}) {
    EXPECT_EQ(std::string::npos, names.find(absent)) << names;
  }
}

TEST_F(Trailers, TheOrderDocumentAndTheSystemsFallback) {
  PX_REQUIRE_PLATFORM("VESTRIMA", 5);
  Trailer("A", "A", "0x001E0010", "\"TrackingId\": \"ta\"");
  Trailer("B", "B", "0x001E0010", "\"TrackingId\": \"tb\"");
  Trailer("C", "C", "0x001E0010", "\"TrackingId\": \"tc\"");
  // With no player order document, the system's default order is used: tb 1, tc 2, ta 3, which
  // gives "B C A".
  pxtest::WriteFile("/PX/Base/SlatAssets/Data/AppPaths.json",
                    "{\"DefaultTrailerOrderJson\": \"/PX/Base/SlatAssets/Data/DefaultOrder.json\"}");
  pxtest::WriteFile("/PX/Base/SlatAssets/Data/DefaultOrder.json", "{\"ta\": 3, \"tb\": 1, \"tc\": 2}");
  EXPECT_EQ("B C A", Names(Get(host)));
  // Once the player's own order document exists it wins over the default, giving "A C B".
  pxtest::WriteFile(PlayerFolder(0, "ZEM2-0x001E0010-000000") + "TrailerOrder.json",
                    "{\"ta\": 1, \"tb\": 3, \"tc\": 2}");
  EXPECT_EQ("A C B", Names(Get(host)));
}

TEST_F(Trailers, NewOnesFirstThenByTheNumberBeforeTheLastDash) {
  PX_REQUIRE_PLATFORM("Tamsel", 2);
  Trailer("W", "1-Ants-x", "0x00170032", "\"TrackingId\": \"w\", \"Version\": 4");
  Trailer("T", "12-Owls-x", "0x00170032", "\"TrackingId\": \"t\", \"Version\": 1");
  Trailer("R", "3-Bees-x", "0x00170032", "\"TrackingId\": \"r\", \"Version\": 5");
  Trailer("N", "2-NoVersion", "0x00170032", "\"TrackingId\": \"n\"");  // never new
  // W's Version 4 equals its watched 4, so it is old. R's Version 5 exceeds 4, so it is new. T is
  // unwatched, so it is new. New ones come first, ordered numerically: 3 before 12, although "12"
  // sorts before "3" as text. The old ones follow: 1, then 2.
  pxtest::WriteFile(PlayerFolder(0, "WEK3-0x00170032-000000") + "TrailersWatched.json", "{\"w\": 4, \"r\": 4}");
  EXPECT_EQ("3-Bees-x 12-Owls-x 1-Ants-x 2-NoVersion", Names(Get(host)));
}

TEST_F(Trailers, AtMostTheFirst25AfterSorting) {
  PX_REQUIRE_PLATFORM("Bremona", 3);
  std::string order = "{";
  // Trailer ti gets order value 31-i: t1 gets 30 and t30 gets 1. Ascending order therefore starts
  // at N30, and the cap keeps N30 down to N6.
  for (int i = 1; i <= 30; ++i) {
    const std::string id = "t" + std::to_string(i);
    Trailer("P" + std::to_string(i), "N" + std::to_string(i), "0x001E0010", "\"TrackingId\": \"" + id + "\"");
    order += (i > 1 ? ", \"" : "\"") + id + "\": " + std::to_string(31 - i);
  }
  pxtest::WriteFile(PlayerFolder(0, "SLAT-0x001E0010-000000") + "TrailerOrder.json", order + "}");
  const std::string result = Get(host);
  std::string expected;
  for (int i = 30; i >= 6; --i) expected += (i < 30 ? " N" : "N") + std::to_string(i);
  EXPECT_EQ(expected, Names(result));
  size_t keys = 0;
  // Counting `"_` occurrences checks that 25 objects of nine keys were returned. This relies on no
  // value containing `"_`.
  for (size_t at = result.find("\"_"); at != std::string::npos; at = result.find("\"_", at + 1)) ++keys;
  EXPECT_EQ(25u * 9u, keys);
}
