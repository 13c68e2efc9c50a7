// Loading titles without running the loop: paths and their launch data, Flash titles and
// their query, tutorials, legacy patches, the view-frame document choice and the main-title
// report. A request leaves the created title pending; the probe names what was created.
#include <gtest/gtest.h>

#include <cstring>

#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
// Every helper reaches the manager through CAppManager::Instance() at the moment it is called
// instead of keeping a pointer of its own.
CAppManager* LoadManager() { return CAppManager::Instance(); }

// Requests the path and returns the created title's name ("" when nothing is pending).
std::string Load(const std::string& path, void* data) {
  // Clearing the pending title first is what lets the check after PushApp tell this request from
  // one left by an earlier case. Without it, a refused load would still find the previous title
  // and report that title's name.
  LoadManager()->mPendingApp.reset();
  // The probe log is emptied so that the scan below finds only the ":Create" entry of this load.
  probe::Clear();
  // The caller's data pointer goes to PushApp as it is. What it must point to depends on the title
  // being requested: a C string for a plain module, a Glib::ustring query for a Flash title, or a
  // word array for one tutorial.
  LoadManager()->PushApp(Glib::ustring(path), data);
  // No pending title after the request means the load was refused, and the cases write that as an
  // empty name.
  if (!LoadManager()->mPendingApp) return "";
  for (const std::string& c : probe::Calls()) {
    // Takes the first probe entry ending in ":Create" and strips those seven characters, so
    // "A:Create" gives "A". The size test above 7 skips an entry that is only the suffix, which
    // would otherwise give an empty name.
    if (c.size() > 7 && c.compare(c.size() - 7, 7, ":Create") == 0) return c.substr(0, c.size() - 7);
  }
  // "?" marks a title that was made pending but left no creation entry in the probe, so it can
  // never match an expected name.
  return "?";
}
// Searches all debug text captured since the last clear, so callers clear it before each case;
// otherwise an earlier case's message could satisfy the check.
bool LoadLogged(const std::string& text) { return Host::CapturedDebugText().find(text) != std::string::npos; }
}  // namespace

TEST(ManagerLoad, PathsAndLaunchData) {
  InstallDevice();
  const std::string p = Programs();
  // Only S/game.swf is created. The query forms of the path resolve to this same file, while the
  // none.swf case depends on no file existing under that name.
  pxtest::WriteFile(p + "S/game.swf", "");
  // Launch data for a Flash title replaces the whole query of its path: with this value,
  // "S/game.swf?level=2" loads as "S/game.swf?x=1".
  Glib::ustring query("x=1");
  struct Case {
    std::string path;
    void* data;
    std::string title;   // "" when nothing loads
    std::string folder;  // of the pending title
    std::string message;
  } cases[] = {
      {p + "A/Title.so", const_cast<char*>("A"), "A", p + "A/", "LoadNewApp path = " + p + "A/Title.so\n"},
      {p + "S/game.swf", nullptr, p + "S/game.swf", p + "S/", ""},
      {p + "S/game.swf?level=2", nullptr, p + "S/game.swf?level=2", p + "S/", ""},
      {p + "S/game.swf?level=2", &query, p + "S/game.swf?x=1", p + "S/", ""},  // launch data replaces the query
      {p + "S/game.swf?v=1.5", nullptr, "", "", "Missing so file " + p + "S/game.swf?v=1.5, canceling LoadNewApp\n"},
      {p + "S/none.swf", nullptr, "", "", "Missing swf file " + p + "S/none.swf, canceling LoadNewApp\n"},
      {p + "A/Title", nullptr, "", "", "WARNING:  LoadNewApp passed a path without an extension: " + p + "A/Title\n"},
      {p + "NoCreate/Title.so", nullptr, "", "", "Could not load Create App symbol, " + p + "NoCreate/Title.so\n"},
      {p + "Text/Title.so", nullptr, "", "", "Could not LoadModule the application so, " + p + "Text/Title.so\n"},
  };
  // In the v=1.5 case the dot inside the query is taken as the extension, so the path is treated
  // as a module and refused as a missing so file rather than loaded as a Flash title.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Host::ClearCapturedDebug();
    // A .so title is named by the data string it was given ("A"), while a Flash title is named by
    // its full path with whichever query applies.
    EXPECT_EQ(c.title, Load(c.path, c.data));
    // The pending title's folder is its path up to and including the last slash, so
    // ".../S/game.swf?level=2" gives ".../S/".
    if (!c.title.empty()) { EXPECT_EQ(c.folder, LoadManager()->mPendingApp->mAppPath.raw()); }
    if (!c.message.empty()) { EXPECT_TRUE(LoadLogged(c.message)) << Host::CapturedDebugText(); }
  }
}

// A module whose CreateApp gives no title is reported and unloaded again.
TEST(ManagerLoad, EmptyCreateAppResultUnloadsTheModule) {
  InstallDevice();
  Host::ClearCapturedAsserts();
  // The test's own comment says this module's CreateApp gives no title when passed the data
  // "empty", so nothing is left pending and the name is "".
  EXPECT_EQ("", Load(Title("A"), const_cast<char*>("empty")));
  ASSERT_EQ(1u, Host::CapturedAsserts().size());
  // A find result of 0 requires the assert text to begin with this message; anything after the
  // path is allowed.
  EXPECT_EQ(0u,
            Host::CapturedAsserts()[0].find(
                "CGamesManager::PushApp(CPath &newAppPath, void* userData), Unable to call Create App, " + Title("A")));
  EXPECT_LT(IndexOf(Loaded(Title("A"))), IndexOf(Unloaded(Title("A"))));
  // This check is needed alongside the order check above. A missing load entry gives -1, which
  // would pass that comparison whenever the unload was recorded.
  EXPECT_NE(-1, IndexOf(Loaded(Title("A"))));
}

TEST(ManagerLoad, TutorialLaunchRecords) {
  InstallDevice();
  const std::string t = Tutorials();
  // Requests made under Base()+"lib/" still end with the Tutorials() folder as the title's own, as
  // the folder check in the loop below requires.
  const std::string lib = Base() + "lib/";
  // Built() supplies real tutorial modules. The names they give their titles spell out the launch
  // data that reached them, e.g. "math:" followed by four words and a text.
  pxtest::WriteFile(t + "TutorialApp.so", Built(PX_TUTORIAL_MODULE));
  pxtest::WriteFile(t + "EnglishMathFactsTutorial.so", Built(PX_MATHFACTS_MODULE));
  // The empty JVT_Tutorials.swf lets a lib TutorialApp request that carries a ustring become a
  // Flash title, with "JVT.abc" as its tutorialId query.
  pxtest::WriteFile(t + "JVT_Tutorials.swf", "");
  Glib::ustring jvt("JVT.abc"), hello("hello"),
      pairs("tutorialId=T1&customSpellingWord=cat&offsetIntoCustomSpellingWord=2&x=y"), word("customSpellingWord=dog");
  // The last word comes through as the unsigned 4294967295, not -1.
  uint32_t words[4] = {1, 2, 3, 0xFFFFFFFFu};
  struct Case {
    std::string path;
    void* data;
    std::string title;
  } cases[] = {
      {lib + "TutorialApp.so", &jvt, t + "JVT_Tutorials.swf?tutorialId=JVT.abc"},
      {lib + "TutorialApp.so", nullptr, "tutorial:null"},  // passed on as it came
      {lib + "EnglishMathFactsTutorial.so", words, "math:1,2,3,4294967295|"},
      {lib + "EnglishMathFactsTutorial.so", nullptr, "math:0,0,0,0|"},
      {t + "EnglishMathFactsTutorial.so", &hello, "math:0,0,0,0|hello"},
      {t + "EnglishMathFactsTutorial.so", nullptr, "math:0,0,0,0|"},
      {t + "TutorialApp.so", &pairs, "tutorial:T1|cat|2"},
      {t + "TutorialApp.so", &word, "tutorial:|dog|0"},
      {t + "TutorialApp.so", nullptr, "tutorial:||0"},
  };
  // The same data is read differently by folder. A lib math request reads four words, while a
  // Tutorials-folder math request takes a ustring and reports it after "|", with all four words 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " / " + c.title);
    EXPECT_EQ(c.title, Load(c.path, c.data));
    // Whichever folder a tutorial was requested from, the pending title must have the Tutorials
    // folder as its own.
    if (LoadManager()->mPendingApp) { EXPECT_EQ(t, LoadManager()->mPendingApp->mAppPath.raw()); }
  }
}

// The Kobi map first, then the Orb map, each only when its replacement exists; the title
// keeps its own folder.
TEST(ManagerLoad, LegacyPatchPrecedence) {
  Host::SetPlatformName("TUVA");
  InstallJson("kobi_patches.json", Base() + "KobiPatches/KobiPatches.json");
  InstallJson("orb_patches.json", Downloads() + "HOV2-0x00210008-300000/OrbPatches.json");
  InstallDevice();
  const std::string p = Programs();
  // Every folder gets the same module name, so only the patch maps decide which file is really
  // loaded; the M case expects no replacement at all.
  for (const char* folder : {"K", "O", "M"}) InstallModule(p + folder + "/Title.so");
  // The replacements must exist as files, because a map entry is followed only when its module is
  // present.
  InstallModule(Downloads() + "KobiFix/Title.so");
  InstallModule(Downloads() + "OrbFix/Title.so");
  struct Case {
    const char* folder;
    std::string module;
    std::string message;
  } cases[] = {
      {"K", Downloads() + "KobiFix/Title.so", "KobiPatch detected: " + Downloads() + "KobiFix/Title.so\n"},
      {"O", Downloads() + "OrbFix/Title.so", "OrbPatch detected: " + Downloads() + "OrbFix/Title.so\n"},
      {"M", p + "M/Title.so", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    Host::ClearCapturedDebug();
    // Every module names its title after the data string, so "T" shows that a title was made
    // whichever file was loaded; the Loaded check below tells which file that was.
    EXPECT_EQ("T", Load(p + c.folder + "/Title.so", const_cast<char*>("T")));
    EXPECT_NE(-1, IndexOf(Loaded(c.module)));
    // A patched title keeps the folder that was requested, not the download folder holding its
    // replacement module.
    EXPECT_EQ(p + c.folder + "/", LoadManager()->mPendingApp->mAppPath.raw());
    if (!c.message.empty()) { EXPECT_TRUE(LoadLogged(c.message)); }
    // For the unpatched title no "Patch detected" text may appear at all, while each patched title
    // must log one.
    EXPECT_EQ(c.message.empty(), !LoadLogged("Patch detected"));
  }
}

// On the tablets a Flash title's query gets its compatibility entry's frame-rate multiplier.
TEST(ManagerLoad, FlashFrameRateMultiplierOnTheTablet) {
  Host::SetPlatformName("VESTRIMA");
  // The ProductID in each title's meta.inf selects that title's entry in this compatibility
  // document.
  InstallJson("compatibility.json", Downloads() + "ZEM2-0x00210008-200000/VestrimaCompatibility.json");
  InstallDevice();
  const std::string p = Programs();
  pxtest::WriteFile(p + "S/game.swf", "");
  pxtest::WriteFile(p + "S/meta.inf", "ProductID=0xA002\n");
  pxtest::WriteFile(p + "Bad/game.swf", "");
  pxtest::WriteFile(p + "Bad/meta.inf", "ProductID=0xA003\n");  // a multiplier that is no number
  // With no query, the multiplier starts one ("?FlashFPSMult=2"). With a query, it is appended
  // after "&" and "a=1" stays first.
  EXPECT_EQ(p + "S/game.swf?FlashFPSMult=2", Load(p + "S/game.swf", nullptr));
  EXPECT_EQ(p + "S/game.swf?a=1&FlashFPSMult=2", Load(p + "S/game.swf?a=1", nullptr));
  // The Bad title's entry holds a multiplier that is not a number, so its query passes through
  // unchanged.
  EXPECT_EQ(p + "Bad/game.swf?a=1", Load(p + "Bad/game.swf?a=1", nullptr));
}

// The files are the same as in the tablet test, but no platform is set, so the path comes back
// exactly as requested.
TEST(ManagerLoad, NoFrameRateMultiplierElsewhere) {
  InstallJson("compatibility.json", Downloads() + "ZEM2-0x00210008-200000/VestrimaCompatibility.json");
  InstallDevice();
  pxtest::WriteFile(Programs() + "S/game.swf", "");
  pxtest::WriteFile(Programs() + "S/meta.inf", "ProductID=0xA002\n");
  EXPECT_EQ(Programs() + "S/game.swf", Load(Programs() + "S/game.swf", nullptr));
}

// The document a title on the tablet is framed with: its "GameInfo.json" names it, or the
// device type and locale of its metadata choose the first that exists of four.
TEST(ManagerLoad, ViewFrameDocumentChoice) {
  Host::SetPlatformName("VESTRIMA");
  InstallDevice();
  const std::string v = Programs() + "V/";
  InstallModule(v + "Title.so");
  const std::string base = Base();
  // The search order is: the "_fr" folder with the package ID, then its Default, then the plain
  // folder with the package ID, then its Default. "fr" and "PKG-1" come from the ranger metadata.
  const std::string candidates[] = {
      base + "/TamselTitles_fr/PKG-1/ViewFrame.json", base + "/TamselTitles_fr/Default/ViewFrame.json",
      base + "/TamselTitles/PKG-1/ViewFrame.json", base + "/TamselTitles/Default/ViewFrame.json"};
  const char* ranger = "Device=TumbletRanger\nLocale=fr-fr\nPackageID=PKG-1\n";
  struct Case {
    const char* gameInfo;  // fixture name, or null for none
    const char* meta;
    bool frameFile;
    int firstCandidate;  // candidates from this one on exist; 4 for none
    std::string document;
  } cases[] = {
      {"gameinfo_viewframe.json", ranger, true, 0, v + "Frames/Frame.json"},
      {"gameinfo_viewframe.json", ranger, false, 4, ""},  // named but missing
      {"gameinfo_plain.json", ranger, false, 0, candidates[0]},
      {"gameinfo_plain.json", ranger, false, 1, candidates[1]},
      {"gameinfo_plain.json", ranger, false, 2, candidates[2]},
      {"gameinfo_plain.json", ranger, false, 3, candidates[3]},
      {"gameinfo_plain.json", ranger, false, 4, ""},
      {"gameinfo_plain.json", "Device=Handheld\nLocale=fr-fr\nPackageID=PKG-1\n", false, 0, ""},
      {nullptr, ranger, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gameInfo ? c.gameInfo : "none") + " " + std::to_string(c.firstCandidate));
    // Each case starts from a tree with none of the frame files, so files installed for one case
    // cannot be found by a later one.
    pxtest::RemoveAll(v + "GameInfo.json");
    pxtest::RemoveAll(v + "Frames");
    pxtest::RemoveAll(base + "TamselTitles_fr");
    pxtest::RemoveAll(base + "TamselTitles");
    if (c.gameInfo != nullptr) InstallJson(c.gameInfo, v + "GameInfo.json");
    // The Handheld case shows that the metadata's device type gates the search: with all four
    // candidates present, none is loaded.
    pxtest::WriteFile(v + "meta.inf", c.meta);
    if (c.frameFile) InstallJson("viewframe.json", v + "Frames/Frame.json");
    // Installs candidates from firstCandidate through the last, so the expected document is the
    // first one installed; a value of 4 installs none.
    for (int i = c.firstCandidate; i < 4; ++i) InstallJson("viewframe.json", candidates[i]);
    Host::ClearCapturedDebug();
    EXPECT_EQ("T", Load(v + "Title.so", const_cast<char*>("T")));
    const std::string text = Host::CapturedDebugText();
    if (c.document.empty()) {
      // No "loading ViewFrame" text anywhere means no document was chosen. With no GameInfo.json
      // at all, even the ranger metadata and all four candidates give none.
      EXPECT_EQ(std::string::npos, text.find("loading ViewFrame")) << text;
    } else {
      EXPECT_TRUE(LoadLogged("LoadNewApp: loading ViewFrame " + c.document + "\n")) << text;
    }
  }
}

// The report to the cartridge manager: 1 for the platform's main title, 0 for another title,
// nothing on a platform without a main title.
class MainTitleReport : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(MainTitleReport, Bytes) {
  // The first parameter is the platform name; the second is the folder of its main title under
  // Base(), or null when the platform has no main title.
  Host::SetPlatformName(GetParam().first);
  InstallDevice();
  if (GetParam().second != nullptr) {
    // The main title is loaded first and its report sends the words 0,1. The other title then
    // sends 0,0, which makes up the four words expected below.
    Load(Base() + GetParam().second + "/main.swf", nullptr);
    Load(Title("A"), const_cast<char*>("A"));
    const int32_t expected[4] = {0, 1, 0, 0};
    // The reports are compared as raw int32 bytes in host order, eight bytes for each report.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected), sizeof(expected)),
              Host::ReportBytes("/tmp/app_events_socket"));
  } else {
    Load(Title("A"), const_cast<char*>("A"));
    // On a platform without a main title, not even the other title's load sends a report.
    EXPECT_EQ("", Host::ReportBytes("/tmp/app_events_socket"));
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, MainTitleReport,
                         testing::Values(std::make_pair("Tamsel", "V7N"), std::make_pair("Bremona", "SLAT"),
                                         std::make_pair("TUVA", "TUVA"), std::make_pair("VESTRIMA", "SLAT"),
                                         std::make_pair("Kobi", nullptr)),
                         [](const testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                           // Each instance is named after the platform, e.g.
                           // "Platforms/MainTitleReport.Bytes/Tamsel".
                           return std::string(info.param.first);
                         });
