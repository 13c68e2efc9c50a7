// CSystemData title and locale state: the current player, the locale chain (settings,
// manufacturing record, "en-us") with its caching, language packs, and what entering a
// title does to the ids and the locale.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "mfg/MfgDataTestSupport.h"
#include "pxos/host/RtcControl.h"

using namespace Plovix::Tessel;

namespace {
CSystemData* LocaleData() { return CSystemData::Instance(); }

void WriteSettings(const std::string& content) { pxtest::WriteFile("/PX/Bulk/settings.cfg", content); }

void SetRecordLocale(const std::string& locale) { mfgtest::WriteRecordLocale(locale); }

void EnterTitle(const std::string& folder, const std::string& meta) {
  pxtest::WriteFile(folder + "meta.inf", meta);
  LocaleData()->SetCurrentTitlePath(folder);
}

std::string Locale() { return LocaleData()->GetLocaleCode().raw(); }
}  // namespace

TEST(SystemDataPlayer, CurrentPlayerFromTheSettings) {
  struct Case {
    const char* content;  // nullptr: no settings file
    int player;
  } cases[] =
      {
          {nullptr, -1},
          {"CurrProfile=0x00000001\n", 1},
          {"CurrProfile=0x00000002\n", 2},  // same size, written in place right after
          {"Locale=en-us\n", -1},
          {"CurrProfile=0xFFFFFFFE\n", -2},
          {"CurrProfile=abc\n", -1},
          {"CurrProfile=\n", 0},
          {"CurrProfile=3\n", 3},
      };
  for (const auto& c : cases) {
    if (c.content == nullptr)
      pxtest::RemoveAll("/PX/Bulk/settings.cfg");
    else
      WriteSettings(c.content);
    EXPECT_EQ(c.player, LocaleData()->GetCurrentPlayerID()) << (c.content ? c.content : "no file");
  }
}

TEST(SystemDataPlayer, ASettledFileIsStillFollowed) {
  WriteSettings("CurrProfile=0x00000001\n");
  // Written well before and read later: old enough that the answer is kept while the file
  // stays as it is. (Its change time cannot be set back; the clock moves on past it instead.)
  const std::string host = pxtest::Host("/PX/Bulk/settings.cfg");
  std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) - std::chrono::seconds(10));
  pxos::rtc::PinCalendarTime(time(nullptr) + 5);
  EXPECT_EQ(1, LocaleData()->GetCurrentPlayerID());
  EXPECT_EQ(1, LocaleData()->GetCurrentPlayerID());
  WriteSettings("CurrProfile=0x00000002\n");  // in place, same size
  EXPECT_EQ(2, LocaleData()->GetCurrentPlayerID());
  pxtest::RemoveAll("/PX/Bulk/settings.cfg");
  EXPECT_EQ(-1, LocaleData()->GetCurrentPlayerID());
  pxos::rtc::UnpinCalendarTime();
}

TEST(SystemDataLocale, SettingIsCachedWithItsPacks) {
  WriteSettings("Locale=fr-ca\n");
  EXPECT_EQ("fr-ca", Locale());
  EXPECT_EQ("/PX/Bulk/LanguagePack_fr/", LocaleData()->GetLanguagePackPath().raw());
  EXPECT_EQ("/PX/Bulk/LanguagePack_fr/", LocaleData()->GetLanguagePackPath(true).raw());
  EXPECT_EQ("/PX/Bulk/LanguagePack/", LocaleData()->GetLanguagePackPath(false).raw());
  EXPECT_EQ("/PX/Bulk/LanguagePack_fr/Tutorials/", LocaleData()->GetBaseTutorialPath().raw());
  WriteSettings("Locale=de-de\n");
  EXPECT_EQ("fr-ca", Locale());     // cached
  LocaleData()->SetLocaleCode("");  // back to the device's own: read again
  EXPECT_EQ("de-de", Locale());
  EXPECT_EQ("/PX/Bulk/LanguagePack_de/Tutorials/", LocaleData()->GetBaseTutorialPath().raw());
}

TEST(SystemDataLocale, RecordAnswersAreNeverCached) {
  struct Case {
    const char* record;
    const char* locale;
  } cases[] = {
      {"es-mx", "es-mx"},    {"enus", "en-us"},  // third character not "-"
      {"fr-frXYZ", "fr-fr"},                     // all 8 bytes used, no terminator: cut to five
      {"", "en-us"},         {"d-de", "en-us"},
  };
  pxtest::RemoveAll("/PX/Bulk/settings.cfg");
  for (const auto& c : cases) {
    SetRecordLocale(c.record);
    Host::ClearCapturedDebug();
    EXPECT_EQ(c.locale, Locale()) << c.record;
    const std::string debug = Host::CapturedDebugText();
    EXPECT_NE(std::string::npos,
              debug.find("CSystemData::GetLocaleCode unable to read from settings.cfg, using mfg_data\n"));
    EXPECT_EQ(std::string(c.locale) == "en-us" && std::string(c.record) != "en-us",
              debug.find("CSystemData::GetLocaleCode unable to read from mfg_data, using en-us\n") != std::string::npos)
        << c.record;
    // Computed from the locale, not stored.
    EXPECT_EQ("/PX/Bulk/LanguagePack_" + std::string(c.locale, 2) + "/", LocaleData()->GetLanguagePackPath().raw());
  }
  // A copy cut short does not load: its bytes are not read, however they begin.
  SetRecordLocale("de-de");
  pxtest::WriteFile(mfgtest::kCopy0, pxtest::ReadFile(mfgtest::kCopy0).substr(0, 200));
  EXPECT_EQ("en-us", Locale());
  // A record that cannot be read at all.
  pxtest::RemoveAll("/proc/mtd");
  EXPECT_EQ("en-us", Locale());
  WriteSettings("Locale=it-it\n");
  EXPECT_EQ("it-it", Locale());
}

TEST(SystemDataLocale, SettingsHandTheirLocaleOver) {
  WriteSettings("Locale=fr-ca\n");
  EXPECT_EQ("fr-ca", Locale());
  {
    OZM::CSystem settings;
    EXPECT_TRUE(settings.SetLocale("es-mx"));
  }
  EXPECT_EQ("es-mx", Locale());
  EXPECT_EQ("/PX/Bulk/LanguagePack_es/", LocaleData()->GetLanguagePackPath().raw());
  EXPECT_EQ("Locale=es-mx\n", pxtest::ReadFile("/PX/Bulk/settings.cfg"));
  // Even when the file does not take it.
  pxtest::RemoveAll("/PX/Bulk");
  pxtest::WriteFile("/PX/Bulk", "not a folder");
  {
    OZM::CSystem settings;
    EXPECT_FALSE(settings.SetLocale("it-it"));
  }
  EXPECT_EQ("it-it", Locale());
}

TEST(SystemDataLocale, SetLocaleCodeIsNotValidated) {
  LocaleData()->SetLocaleCode("x");
  EXPECT_EQ("x", Locale());
  EXPECT_EQ("/PX/Bulk/LanguagePack_x/", LocaleData()->GetLanguagePackPath().raw());
  EXPECT_EQ("/PX/Bulk/LanguagePack_x/Tutorials/", LocaleData()->GetBaseTutorialPath().raw());
}

TEST(SystemDataLocale, LocalizedAudioChoosesTheDeviceLocaleFirst) {
  WriteSettings("Locale=pt-br\n");
  Host::ClearCapturedDebug();
  EXPECT_EQ("/PX/Bulk/LanguagePack_pt/Audio/", LocaleData()->GetLocalizedAudioPath().raw());
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("WARNING:  Use of a deprecated function: "
                                           "Plovix::Tessel::CPath CSystemData::GetLocalizedAudioPath()\n"));
  LocaleData()->SetLocalizedAudioPath("/elsewhere/");  // no effect
  EXPECT_EQ("/PX/Bulk/LanguagePack_pt/Audio/", LocaleData()->GetLocalizedAudioPath().raw());
}

TEST(SystemDataTitle, GameIdFromThePath) {
  struct Case {
    const char* path;
    const char* gameId;
    const char* titlePath;  // nullptr: the path as given
  } cases[] = {
      {"/PX/Cart/Abc/", "Abc", nullptr},
      {"/PX/Cart/Abc/main.swf", "Abc", nullptr},
      {"noslash", "Abc", nullptr},  // kept
      {"/top", "Abc", nullptr},     // nothing before the last "/" holds a "/"
      {"/PX/Bulk/ProgramFiles/Game/", "Game", nullptr},
      {"", "Game", nullptr},
      // "." and ".." segments are read as the file system reads them: the game id is the name
      // of the folder meant, never "..".
      {"/PX/Bulk/ProgramFiles/Legacy/x/../", "Legacy", "/PX/Bulk/ProgramFiles/Legacy/"},
      {"/PX/Cart/Abc/./main.swf", "Abc", "/PX/Cart/Abc/main.swf"},
      {"/PX/Cart/Abc/..", "Cart", "/PX/Cart/"},
      {"/../../PX/Cart/Top/x.so", "Top", "/PX/Cart/Top/x.so"},
      {"/PX/Cart/..a/", "..a", nullptr},  // a name, not a step up
      {"../../", "", nullptr},            // a relative step up names no folder: no game id
      {"/PX/Cart/Abc//", "", nullptr},    // the empty name after "Abc/", as before
  };
  for (const auto& c : cases) {
    LocaleData()->SetCurrentTitlePath(c.path);
    EXPECT_EQ(c.titlePath != nullptr ? c.titlePath : c.path, LocaleData()->GetCurrentTitlePath().raw());
    EXPECT_EQ(c.gameId, LocaleData()->GetCurrentGameID().raw()) << c.path;
  }
}

TEST(SystemDataTitle, IdsFromTheMetadata) {
  struct Case {
    const char* meta;  // nullptr: no meta.inf
    const char* path;
    uint32_t productId;
    const char* packageId;
  } cases[] = {
      {"ProductID=0x00170010\nPackageID=PKG-1\n", "/PX/Cart/A/", 0x00170010u, "PKG-1"},
      {"PackageID=PKG-1\nDeviceAltPkgID=ALT-1\n", "/PX/Cart/A/", 0xFFFFFFFFu, "ALT-1"},
      {"ProductID=oops\n", "/PX/Cart/A/", 0xFFFFFFFFu, ""},
      {nullptr, "/PX/Cart/B/", 0u, ""},
      // Ids that are not one folder name stay as read: every data folder asked for with them is
      // refused (SystemDataLayout), where an empty one would name the player's own folder.
      {"PackageID=../../../../Base/Tollgate\n", "/PX/Cart/A/", 0xFFFFFFFFu, "../../../../Base/Tollgate"},
      {"PackageID=P\nDeviceAltPkgID=..\n", "/PX/Cart/A/", 0xFFFFFFFFu, ".."},
      {"PackageID=.\n", "/PX/Cart/A/", 0xFFFFFFFFu, "."},
      {"ProductID=0x00000005\nPackageID=PKG-5\n", "/PX/Cart/A", 0u, ""},  // no "/": meta.inf not found
  };
  for (const auto& c : cases) {
    pxtest::RemoveAll("/PX/Cart");
    if (c.meta != nullptr) pxtest::WriteFile("/PX/Cart/A/meta.inf", c.meta);
    LocaleData()->SetCurrentTitlePath(c.path);
    EXPECT_EQ(c.productId, LocaleData()->GetCurrentGameProductID()) << c.path << " " << (c.meta ? c.meta : "");
    EXPECT_EQ(c.packageId, LocaleData()->GetCurrentGamePackageID().raw()) << c.path;
  }
}

TEST(SystemDataTitle, TitleLocaleSwitch) {
  const std::string table = "/PX/Bulk/LanguagePack_es/Data/CountryConversion.json";
  struct Case {
    const char* device;
    const char* tag;         // the title's "Locale"
    const char* conversion;  // nullptr: no table
    const char* locale;      // afterwards
  } cases[] = {
      {"en-gb", "es", nullptr, "es-gb"},
      {"en-gb", "es-mx", "{\"gb\": \"-es\"}", "es-es"},
      {"en-gb", "es", "{\"gb\": \"_x\"}", "es_x"},    // appended as stored
      {"en-gb", "es", "{\"us\": \"-us\"}", "es-gb"},  // no member for the country
      {"en-gb", "es", "not json", "es-gb"},
      {"en-gb", "es", "{\"gb\": 7}", "es-gb"},  // not a text
      {"en-us", "en-gb", nullptr, "en-us"},     // same language: unchanged
      {"e", "es", nullptr, "es-"},              // no country at all
  };
  for (const auto& c : cases) {
    WriteSettings(std::string("Locale=") + c.device + "\n");
    LocaleData()->SetLocaleCode("");
    pxtest::RemoveAll(table);
    if (c.conversion != nullptr) pxtest::WriteFile(table, c.conversion);
    EnterTitle("/PX/Cart/T/", std::string("PackageID=P\nLocale=") + c.tag + "\n");
    EXPECT_EQ(c.locale, Locale()) << c.device << " " << c.tag << " " << (c.conversion ? c.conversion : "");
  }
}

TEST(SystemDataTitle, TitlesWithoutALocaleKeepTheLastOne) {
  WriteSettings("Locale=en-us\n");
  EnterTitle("/PX/Cart/Fr/", "PackageID=P\nLocale=fr\n");
  EXPECT_EQ("fr-us", Locale());
  EnterTitle("/PX/Cart/Plain/", "PackageID=Q\n");
  EXPECT_EQ("fr-us", Locale());
  LocaleData()->SetCurrentTitlePath("/PX/Cart/NoMeta/");
  EXPECT_EQ("fr-us", Locale());
  // The launcher package returns to the device's locale.
  EnterTitle("/PX/Bulk/ProgramFiles/Launcher/", "PackageID=WEK3-0x0017000C-000003\nLocale=de\n");
  EXPECT_EQ("en-us", Locale());
  EXPECT_EQ("/PX/Bulk/LanguagePack_en/", LocaleData()->GetLanguagePackPath().raw());
}

TEST(SystemDataTitle, Flags) {
  EXPECT_FALSE(LocaleData()->GetKobiLegacyFlag());
  EXPECT_FALSE(LocaleData()->GetEarlyPreKBlackListed());
  LocaleData()->SetKobiLegacyFlag(true);
  LocaleData()->SetEarlyPreKBlackListed(true);
  EXPECT_TRUE(LocaleData()->GetKobiLegacyFlag());
  EXPECT_TRUE(LocaleData()->GetEarlyPreKBlackListed());
  LocaleData()->SetEarlyPreKBlackListed(false);
  EXPECT_TRUE(LocaleData()->GetKobiLegacyFlag());
  EXPECT_FALSE(LocaleData()->GetEarlyPreKBlackListed());
}
