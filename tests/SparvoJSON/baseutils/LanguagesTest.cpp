// Language selection: the pack descriptions under the system folder, read in the order the
// file system lists the folders, with the current language's pack moved to the front.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"

namespace {
const std::string kBase = "/PX/Base/";

// The names of `wanted` in the order the file system lists them.
std::vector<std::string> ListingOrder(const std::vector<std::string>& wanted) {
  // A base folder that cannot be opened yields an empty list.
  std::vector<std::string> names;
  DIR* dir = opendir(pxtest::Host(kBase).c_str());
  if (dir != nullptr) {
    while (struct dirent* entry = readdir(dir)) {
      // Entries not in wanted, "." and ".." included, are dropped; the rest keep readdir's order,
      // which need not be alphabetical.
      if (std::find(wanted.begin(), wanted.end(), entry->d_name) != wanted.end()) names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

// Writes the pack's description at Data/SelectLanguage.json inside its folder.
void Describe(const std::string& pack, const std::string& json) {
  pxtest::WriteFile(kBase + pack + "/Data/SelectLanguage.json", json);
}

// Selection text and the one flag both carry the locale, so Order prints the packs as their locale
// codes.
std::string Flagged(const std::string& locale) {
  return "{\"LanguageSelectionText\": \"" + locale + "\", \"Flags\": [{\"LocaleCode\": \"" + locale + "\"}]}";
}

// Makes three packs and describes them so that the listing order is en-us, fr-fr, es-es.
void ThreePacks() {
  const std::vector<std::string> names{"PackA", "PackB", "PackC"};
  for (const std::string& name : names) pxtest::MakeDirs(kBase + name);
  const std::vector<std::string> order = ListingOrder(names);
  ASSERT_EQ(3u, order.size());
  // Locales follow the listing order, not the folder names, so the expected orders hold however
  // the file system lists them.
  Describe(order[0], Flagged("en-us"));
  Describe(order[1], Flagged("fr-fr"));
  Describe(order[2], Flagged("es-es"));
}

std::string Order(const std::vector<LanguageInfo>& packs) {
  std::string text;
  // Selection texts joined by single spaces; no packs give an empty string.
  for (const LanguageInfo& pack : packs) text += (text.empty() ? "" : " ") + pack.mLanguageSelectionText.raw();
  return text;
}

std::string Languages(const char* locale) {
  CSystemData::Instance()->SetLocaleCode(locale);
  return Order(BaseUtils::Instance()->GetLanguages());
}
}  // namespace

TEST(Languages, CurrentLanguageFirst) {
  ThreePacks();
  struct Case {
    const char* locale;
    const char* order;
    bool found;
  } cases[] = {
      {"en-gb", "en-us fr-fr es-es", true},
      {"fr-fr", "fr-fr en-us es-es", true},
      {"es-es", "es-es fr-fr en-us", true},
      {"de-de", "en-us fr-fr es-es", false},
  };
  // A match is by the first two letters and trades places with the first pack: es-es, third, leads
  // and en-us drops to third, giving es-es fr-fr en-us; en-gb matches en-us, already first, and
  // de-de matches none.
  for (const auto& c : cases) {
    EXPECT_EQ(c.order, Languages(c.locale)) << c.locale;
    // gFirstLanguage keeps the two-letter prefix of the locale whether or not a pack matched.
    EXPECT_EQ(std::string(c.locale, 2), gFirstLanguage.raw());
    EXPECT_EQ(c.found, gFoundFirstLanguage) << c.locale;
  }
}

TEST(Languages, OnlyTheFirstMatchMoves) {
  ThreePacks();
  pxtest::MakeDirs(kBase + "PackD");
  Describe("PackD", Flagged("fr-ca"));
  const std::string order = Languages("fr-fr");
  // Whatever the listing order, one French pack leads and the other is appended after it.
  ASSERT_EQ(0u, order.find("fr-"));
  // Four entries: no pack is lost or repeated when one moves.
  EXPECT_EQ(4u, std::count(order.begin(), order.end(), ' ') + 1u);
  EXPECT_NE(std::string::npos, order.find("fr-fr"));
  EXPECT_NE(std::string::npos, order.find("fr-ca"));
}

TEST(Languages, UnusablePacksAreSkipped) {
  ThreePacks();
  const std::vector<std::string> order = ListingOrder({"PackA", "PackB", "PackC"});
  // A file named doom in a pack folder drops that pack, a broken description drops its pack, and
  // neither a folder with no description nor a loose file in the base folder counts as a pack.
  pxtest::WriteFile(kBase + order[1] + "/doom", "");            // fr-fr condemned
  Describe(order[2], "{\"LanguageSelectionText\": \"es-es\"");  // unreadable
  pxtest::MakeDirs(kBase + "Empty/Data");
  pxtest::WriteFile(kBase + "Loose.json", Flagged("fr-fr"));
  // Only en-us remains, so fr-fr finds no match and the list is left as listed.
  EXPECT_EQ("en-us", Languages("fr-fr"));
  EXPECT_FALSE(gFoundFirstLanguage);

  pxtest::RemoveAll(kBase);
  // With no base folder the list is empty.
  EXPECT_EQ("", Languages("fr-fr"));
}

TEST(Languages, DescriptionIsReadWhole) {
  Describe("PackA",
           "{\"LanguageSelectionText\": \"Choose\", \"LanguageSelectionAudio\": [\"c1.wav\", \"c2.wav\"],"
           " \"LanguageSettingText\": \"Language\", \"LanguageSettingAudio\": [\"s.wav\"],"
           " \"Flags\": [{\"LocaleCode\": \"en-us\", \"Art\": \"us.png\", \"Audio\": \"us.wav\"},"
           " {\"LocaleCode\": \"en-gb\", \"Art\": \"gb.png\"}], \"SaveText\": \"Save\"}\n\n");
  // Wrong types read as empty, like missing keys.
  Describe("PackB", "{\"LanguageSelectionText\": 5, \"LanguageSettingAudio\": \"s.wav\", \"Flags\": [3, {}]}");
  // No pack matches this locale, so nothing moves; the listing order is still unknown, hence the
  // picks by mSaveText below, which only PackA sets.
  CSystemData::Instance()->SetLocaleCode("de-de");
  const std::vector<LanguageInfo> packs = BaseUtils::Instance()->GetLanguages();
  ASSERT_EQ(2u, packs.size());
  const LanguageInfo& full = packs[0].mSaveText.empty() ? packs[1] : packs[0];
  const LanguageInfo& odd = packs[0].mSaveText.empty() ? packs[0] : packs[1];

  EXPECT_EQ("Choose", full.mLanguageSelectionText.raw());
  ASSERT_EQ(2u, full.mLanguageSelectionAudio.size());
  EXPECT_EQ("c2.wav", full.mLanguageSelectionAudio[1].raw());
  EXPECT_EQ("Language", full.mLanguageSettingText.raw());
  ASSERT_EQ(1u, full.mLanguageSettingAudio.size());
  EXPECT_EQ("s.wav", full.mLanguageSettingAudio[0].raw());
  ASSERT_EQ(2u, full.mFlags.size());
  EXPECT_EQ("en-gb", full.mFlags[1].mLocale.raw());
  EXPECT_EQ("gb.png", full.mFlags[1].mArt.raw());
  // A flag without Audio reads as an empty string.
  EXPECT_EQ("", full.mFlags[1].mAudio.raw());
  EXPECT_EQ("us.wav", full.mFlags[0].mAudio.raw());
  EXPECT_EQ("Save", full.mSaveText.raw());

  EXPECT_EQ("", odd.mLanguageSelectionText.raw());
  EXPECT_TRUE(odd.mLanguageSettingAudio.empty());
  ASSERT_EQ(2u, odd.mFlags.size());
  // Non-object entries in Flags still take a slot, read with an empty locale.
  EXPECT_EQ("", odd.mFlags[0].mLocale.raw());
}

TEST(Languages, PackWithoutFlagsNeverLeads) {
  Describe("PackA", "{\"LanguageSelectionText\": \"none\"}");
  Describe("PackB", Flagged("fr-fr"));
  const std::vector<std::string> order = ListingOrder({"PackA", "PackB"});
  ASSERT_EQ(2u, order.size());
  // A pack without flags can never match, so with fr-fr the flagged pack leads; with de-de nothing
  // moves and the listing order shows.
  EXPECT_EQ("fr-fr none", Languages("fr-fr"));
  EXPECT_EQ(order[0] == "PackA" ? "none fr-fr" : "fr-fr none", Languages("de-de"));
}
