// PX.CSystem, PX.CSystemData and PX.RTC over the device root: settings round trips, data
// paths, the touch rate, the constants, the version lines and the language packs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

namespace {
// The fixture's helpers call a class function through the host, turn the result into text, and
// check that the host's live counts return to where they were before the call.
class SystemClasses : public PluginTest {
 protected:
  // Do returns "<refused: ...>" with the host's refusal text when the call gives no result.
  // Otherwise it describes the result, releases it, and compares the counts with the ones taken
  // before the call.
  std::string Do(const std::string& cls, const std::string& method, const std::vector<void*>& args = {}) {
    HostCounts before = CountsOf(host);  // the arguments are released by the call
    void* result = host.Call(cls, method, args);
    // Returning here skips the count check, so a refusal does not fail the test by itself; callers
    // compare the text instead.
    if (result == nullptr) return "<refused: " + host.LastRefusal() + ">";
    const std::string text = host.Describe(result);
    host.Release(result);
    // The caller made the argument values before CountsOf ran, and the call releases them. They
    // are taken off before comparing; for example, with two arguments before.values drops by 2.
    before.values -= args.size();
    // The class and method are streamed so that a failing comparison names the call.
    EXPECT_EQ(before, CountsOf(host)) << cls << "." << method;
    return text;
  }
  std::string Sys(const std::string& method, const std::vector<void*>& args = {}) {
    return Do("PX.CSystem", method, args);
  }
  std::string Data(const std::string& method, const std::vector<void*>& args = {}) {
    return Do("PX.CSystemData", method, args);
  }
  // Traced is true only for a captured line with module 0x200, the given level and exactly the
  // given text, trailing newline included. A prefix or a substring does not match.
  static bool Traced(int level, const std::string& text) {
    for (const auto& l : Plovix::Tessel::Host::CapturedDebug()) {
      if (l.module == 0x200 && l.level == level && l.text == text) return true;
    }
    return false;
  }
  // The leading newline lets the file's first line match. The line must be followed by a newline,
  // so "CurrProfile=0x00000003" does not match a longer value on the same line.
  static bool HasLine(const std::string& file, const std::string& line) {
    const std::string text = "\n" + pxtest::ReadFile(file);
    return text.find("\n" + line + "\n") != std::string::npos;
  }
};

// Q quotes a text the way a described string result looks. It does no escaping, so it only fits
// texts without quotes or backslashes.
std::string Q(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

TEST_F(SystemClasses, SettingsRoundTripThroughTheSettingsFile) {
  PX_TEST_ALONE_IN_PROCESS();  // the plug-in's settings object keeps what it read for the process
  const std::string settings = "/PX/Bulk/settings.cfg";
  Plovix::Tessel::Host::ClearCapturedDebug();
  // The setter returns nothing ("<unset>"). The value is checked through the getter, through the
  // settings file in hex, and through trace lines at levels 3 and 5.
  EXPECT_EQ("<unset>", Sys("SetCurrentPlayerID", {host.Int(3)}));
  EXPECT_EQ("3", Sys("GetCurrentPlayerID"));
  EXPECT_TRUE(HasLine(settings, "CurrProfile=0x00000003"));
  EXPECT_TRUE(Traced(3, "SystemPlugin::setCurrentPlayerID( 3 )\n"));
  EXPECT_TRUE(Traced(5, "SystemPlugin::getCurrentPlayerID(): 3\n"));
  // -2 and 4 are outside the accepted ids. Each is traced as ignored, and the checks after the
  // loop show that 3 stays.
  for (int refused : {-2, 4}) {
    Sys("SetCurrentPlayerID", {host.Int(refused)});
    EXPECT_TRUE(Traced(
        3, "SystemPlugin::setCurrentPlayerID( " + std::to_string(refused) + " ) - Value out of range, ignored\n"));
  }
  // With no argument the setter is traced with -1, which is refused the same way.
  Sys("SetCurrentPlayerID");
  EXPECT_TRUE(Traced(3, "SystemPlugin::setCurrentPlayerID( -1 ) - Value out of range, ignored\n"));
  EXPECT_EQ("3", Sys("GetCurrentPlayerID"));
  EXPECT_TRUE(HasLine(settings, "CurrProfile=0x00000003"));

  // A locale set through PX.CSystem is read back both by PX.CSystem and by PX.CSystemData.
  Sys("SetLocale", {host.String("fr-fr")});
  EXPECT_EQ(Q("fr-fr"), Sys("GetLocale"));
  EXPECT_EQ(Q("fr-fr"), Data("GetLocaleCode"));
  // With no argument the setter traces "null", and the stored locale stays fr-fr.
  Sys("SetLocale");
  EXPECT_TRUE(Traced(3, "SystemPlugin::setLocale( \"null\" )\n"));
  EXPECT_EQ(Q("fr-fr"), Sys("GetLocale"));

  EXPECT_EQ("false", Sys("AreCheatsEnabled"));
  Sys("SetCheatsEnabled", {host.Bool(true)});
  EXPECT_EQ("true", Sys("AreCheatsEnabled"));
  Sys("SetCheatsEnabled");  // nothing changes without an argument
  EXPECT_EQ("true", Sys("AreCheatsEnabled"));
  // The trace shows 0 for the missing argument, yet the stored flag stays true.
  EXPECT_TRUE(Traced(3, "SystemPlugin::setCheatsEnabled( 0 )\n"));
  EXPECT_TRUE(Traced(5, "SystemPlugin::AreCheatsEnabled(): true\n"));

  Sys("SetClockOnUI", {host.Bool(true)});
  EXPECT_EQ("true", Sys("GetClockOnUI"));
  EXPECT_TRUE(Traced(5, "SystemPlugin::setClockOnUI( 1 ): \n"));

  // The debug level also goes to /var/loglevel as the number followed by a newline.
  Sys("SetFRDebugLevel", {host.Int(4)});
  EXPECT_EQ("4", Sys("GetFRDebugLevel"));
  EXPECT_EQ("4\n", pxtest::ReadFile("/var/loglevel"));

  // Save and IsValid both answer true and trace 1 at level 3.
  EXPECT_EQ("true", Sys("Save"));
  EXPECT_EQ("true", Sys("IsValid"));
  EXPECT_TRUE(Traced(3, "SystemPlugin:  PX.CSystem.Save(): 1\n"));
  EXPECT_TRUE(Traced(3, "SystemPlugin:  PX.CSystem.IsValid(): 1\n"));
  // Every change is in the file already.
  EXPECT_TRUE(HasLine(settings, "Locale=fr-fr") || HasLine(settings, "Locale=\"fr-fr\""));
  // Flags are stored in the same hex form as the player id.
  EXPECT_TRUE(HasLine(settings, "Cheats=0x00000001"));
  EXPECT_TRUE(HasLine(settings, "ClockInUI=0x00000001"));
}

TEST_F(SystemClasses, LocalDataPathsForEachKindOfPlayer) {
  // Player 1 is made current, so the expected paths are computed from CSystemData directly, with
  // player 1 and the current package.
  Sys("SetCurrentPlayerID", {host.Int(1)});
  CSystemData* data = CSystemData::Instance();
  const std::string package = data->GetCurrentGamePackageID().raw();
  const std::string current = data->GetLocalDataPath(static_cast<tPlayerID>(1), package).raw();
  // The debug capture is cleared so that Traced sees only the calls that follow.
  Plovix::Tessel::Host::ClearCapturedDebug();
  // With no argument the trace shows -1, but the path is the current player's; an explicit -3
  // gives the same path.
  EXPECT_EQ(Q(current), Data("GetLocalDataPath"));
  EXPECT_EQ(Q(current), Data("GetDataProfileGamePath"));
  EXPECT_TRUE(Traced(5, "SystemPlugin::GetLocalDataPath( -1 ): " + current + "\n"));
  EXPECT_EQ(Q(current), Data("GetLocalDataPath", {host.Int(-3)}));

  // -2 selects kPlayerID_ALL, whose path contains an "/All/" folder.
  const std::string all = data->GetLocalDataPath(kPlayerID_ALL, package).raw();
  EXPECT_NE(std::string::npos, all.find("/All/"));
  EXPECT_EQ(Q(all), Data("GetLocalDataPath", {host.Int(-2)}));

  // -1 counts only as "no argument". Passed explicitly it is refused, as 4 and -4 are, and each
  // refusal is traced at level 5 with the id.
  for (int refused : {-1, 4, -4}) {
    EXPECT_EQ("<bad-argument>", Data("GetLocalDataPath", {host.Int(refused)})) << refused;
    const std::string n = std::to_string(refused);
    EXPECT_TRUE(Traced(5, "SystemPlugin::GetLocalDataPath( " + n + " ): invalid playerid: " + n + "\n"));
  }
  // An empty package id is refused even with player 0.
  EXPECT_EQ("<bad-argument>", Data("GetLocalDataPath", {host.Int(0), host.String("")}));
  EXPECT_TRUE(Traced(5, "SystemPlugin::GetLocalDataPath( 0 ): invalid path: \"\"\n"));
  // An explicit -1 is still refused when a package id comes with it.
  EXPECT_EQ("<bad-argument>", Data("GetLocalDataPath", {host.Int(-1), host.String("ID-X")}));

  // The folder is removed first, so its existing after the call proves the call made it.
  const std::string other = data->GetLocalDataPath(static_cast<tPlayerID>(2), "ID-Other").raw();
  pxtest::RemoveAll(other);
  EXPECT_EQ(Q(other), Data("GetLocalDataPath", {host.Int(2), host.String("ID-Other")}));
  EXPECT_TRUE(pxtest::IsDir(other));

  // Upload folders: a sub-folder is needed.
  EXPECT_EQ("<bad-argument>", Data("GetUploadDataPath"));
  // Without a sub-folder the call fails and traces the reason; an empty sub-folder name fails as
  // well.
  EXPECT_TRUE(Traced(5, "SystemPlugin::GetUploadDataPath(): not enough arguments passed\n"));
  EXPECT_EQ("<bad-argument>", Data("GetUploadDataPath", {host.String("")}));
  // As with the local path, the Photos upload folder is removed first and must exist after the
  // call.
  const std::string photos = data->GetUploadDataPath("Photos").raw();
  pxtest::RemoveAll(photos);
  EXPECT_EQ(Q(photos), Data("GetUploadDataPath", {host.String("Photos")}));
  EXPECT_TRUE(pxtest::IsDir(photos));
}

// A title without a package id has the player's own folder; one whose id is refused has none:
// its scripts get an empty path and nothing is made.
TEST_F(SystemClasses, ATitleWithoutAPackageIdHasThePlayersFolderARefusedOneNone) {
  // Player 1 has a profile file, which the end of the test checks is untouched by every case.
  Sys("SetCurrentPlayerID", {host.Int(1)});
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/profile.dsc", "Name=One\n");
  struct Case {
    const char* meta;  // nullptr: no meta.inf
    // local is what every local-path call must answer, including the one with an explicit player
    // 1.
    const char* local;
    // photos is the Photos upload path. With no package id, or an empty one, both paths carry "//"
    // after the player number; with a refused id ("../Climb" or ".") both are empty.
    const char* photos;
  } cases[] = {
      {nullptr, "/PX/Bulk/Data/Local/1//", "/PX/Bulk/Data/Uploads/1//Photos/"},
      {"Type=Application\nPackageID=\nVersion=1\n", "/PX/Bulk/Data/Local/1//", "/PX/Bulk/Data/Uploads/1//Photos/"},
      {"Type=Application\nPackageID=../Climb\nVersion=1\n", "", ""},
      {"Type=Application\nPackageID=.\nVersion=1\n", "", ""},
  };
  // Each case starts from a fresh title folder, so a meta.inf from an earlier case cannot carry
  // over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meta != nullptr ? c.meta : "no meta.inf");
    pxtest::RemoveAll("/PX/Bulk/ProgramFiles/T");
    pxtest::MakeDirs("/PX/Bulk/ProgramFiles/T");
    if (c.meta != nullptr) pxtest::WriteFile("/PX/Bulk/ProgramFiles/T/meta.inf", c.meta);
    // The title path is set after meta.inf is written, so the package id comes from this case's
    // file.
    CSystemData::Instance()->SetCurrentTitlePath("/PX/Bulk/ProgramFiles/T/");
    EXPECT_EQ(Q(c.local), Data("GetLocalDataPath"));
    EXPECT_EQ(Q(c.local), Data("GetLocalDataPath", {host.Int(1)}));
    EXPECT_EQ(Q(c.local), Data("GetDataProfileGamePath"));
    EXPECT_EQ(Q(c.photos), Data("GetUploadDataPath", {host.String("Photos")}));
  }
  // The refused ids made no Climb folder under Local or Uploads, and the profile file kept its
  // text.
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/Climb"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Uploads/Climb"));
  EXPECT_EQ("Name=One\n", pxtest::ReadFile("/PX/Bulk/Data/Local/1/profile.dsc"));
}

TEST_F(SystemClasses, TouchRatesAreBoundedBeforeTheyReachTheSdk) {
  namespace H = Plovix::Tessel::Host;
  // The SDK stub answers 1, which reads as success, until the end of the test sets it to 0.
  H::SetTouchRateResult(1);
  struct Case {
    int asked;
    // sent is what the SDK receives: 0 becomes 1, 250 and -5 become 100, and values from 1 to 100
    // pass unchanged, so 37 stays 37.
    unsigned long sent;
  } cases[] = {{0, 1}, {250, 100}, {-5, 100}, {1, 1}, {100, 100}, {37, 37}};
  for (const Case& c : cases) {
    // Taking the size before each call proves that every set makes exactly one SDK call.
    const size_t calls = H::TouchRateSettings().size();
    H::ClearCapturedDebug();
    EXPECT_EQ("true", Data("SetTouchscreenSampleRate", {host.Int(c.asked)})) << c.asked;
    ASSERT_EQ(calls + 1, H::TouchRateSettings().size());
    EXPECT_EQ(c.sent, H::TouchRateSettings().back()) << c.asked;
    // The getter answers the bounded rate, not the rate that was asked for.
    EXPECT_EQ(std::to_string(c.sent), Data("GetTouchscreenSampleRate"));
    EXPECT_TRUE(Traced(3, "SystemPlugin::SetTouchscreenSampleRate( " + std::to_string(c.sent) + " ): true\n"));
  }
  // Without a rate the SDK is not asked.
  const size_t calls = H::TouchRateSettings().size();
  // With no argument the call answers false, traces rate 0 and makes no SDK call.
  EXPECT_EQ("false", Data("SetTouchscreenSampleRate"));
  EXPECT_EQ(calls, H::TouchRateSettings().size());
  EXPECT_TRUE(Traced(3, "SystemPlugin::SetTouchscreenSampleRate( 0 ): false\n"));

  // Reset sends 50 to the SDK.
  EXPECT_EQ("true", Data("ResetTouchscreenSampleRate"));
  EXPECT_EQ(50u, H::TouchRateSettings().back());
  EXPECT_TRUE(Traced(3, "SystemPlugin::ResetTouchscreenSampleRate(): true\n"));
  // The SDK's zero result reads as false.
  H::SetTouchRateResult(0);
  // Once the stub answers 0, both set and reset give false.
  EXPECT_EQ("false", Data("SetTouchscreenSampleRate", {host.Int(20)}));
  EXPECT_EQ("false", Data("ResetTouchscreenSampleRate"));
}

TEST_F(SystemClasses, ConstantsResolveByExactName) {
  struct Case {
    const char* cls;
    const char* name;  // null: no argument
    const char* result;
  } cases[] = {
      {"PX.CSystemData", "kStorageLocal", "0"},
      {"PX.CSystemData", "kStorageShared", "1"},
      {"PX.CSystemData", "kStorageUpload", "2"},
      {"PX.CSystemData", "kPhotosFolder", "\"Photos\""},
      {"PX.CSystemData", "kVideosFolder", "\"Videos\""},
      {"PX.CSystemData", "kMusicFolder", "\"Music\""},
      {"PX.CSystemData", "kArtFolder", "\"Art\""},
      {"PX.CSystemData", "kPetsFolder", "\"Pets\""},
      {"PX.CSystemData", "kartfolder", "<bad-argument>"},
      {"PX.CSystemData", "KARTFOLDER", "<bad-argument>"},
      {"PX.CSystemData", "kRTC_SetByUser", "<bad-argument>"},
      {"PX.CSystemData", nullptr, "<bad-argument>"},
      {"PX.RTC", "kRTC_SetByDevice", "0"},
      {"PX.RTC", "kRTC_SetByUser", "1"},
      {"PX.RTC", "kRTC_SetByUPC", "2"},
      {"PX.RTC", "krtc_setbyuser", "<bad-argument>"},
      {"PX.RTC", "kArtFolder", "<bad-argument>"},
      {"PX.RTC", nullptr, "<bad-argument>"},
  };
  // Each name goes to its class's __resolve. Matching is exact and case-sensitive, and a name from
  // the other class is refused; for example, kRTC_SetByUser on PX.CSystemData is a bad argument.
  for (const Case& c : cases) {
    std::vector<void*> args;
    if (c.name != nullptr) args.push_back(host.String(c.name));
    EXPECT_EQ(c.result, Do(c.cls, "__resolve", args)) << c.cls << " " << (c.name ? c.name : "(none)");
  }
  // Each class's resolver leaves its own level-5 trace line.
  EXPECT_TRUE(Traced(5, "CSystemData__resolve\n"));
  EXPECT_TRUE(Traced(5, "RTC__resolve\n"));
}

TEST_F(SystemClasses, ClockAccuracyIsASetting) {
  // The accuracy starts at 0. Setting it to 2 answers true and is stored in the settings file.
  EXPECT_EQ("0", Do("PX.RTC", "GetRTCAccuracy"));
  EXPECT_EQ("true", Do("PX.RTC", "SetRTCAccuracy", {host.Int(2)}));
  EXPECT_EQ("2", Do("PX.RTC", "GetRTCAccuracy"));
  EXPECT_TRUE(HasLine("/PX/Bulk/settings.cfg", "RTCAccuracy=0x00000002"));
  Plovix::Tessel::Host::ClearCapturedDebug();
  // With no argument the setter traces -1, answers false and keeps 2.
  EXPECT_EQ("false", Do("PX.RTC", "SetRTCAccuracy"));
  EXPECT_TRUE(Traced(3, "SystemPlugin::SetRTCAccuracy( -1 ): false\n"));
  EXPECT_EQ("2", Do("PX.RTC", "GetRTCAccuracy"));
  EXPECT_TRUE(Traced(5, "SystemPlugin::GetRTCAccuracy():  2\n"));

  // Setting the clock makes it the user's; the value answers until the clock screen applies it.
  EXPECT_EQ("<unset>", Do("PX.RTC", "SetRTC", {host.Int(1700000000)}));
  // SetRTC returns nothing, but it sets the accuracy to 1 in the file and makes GetSeconds answer
  // the value that was set.
  EXPECT_EQ("1", Do("PX.RTC", "GetRTCAccuracy"));
  EXPECT_TRUE(HasLine("/PX/Bulk/settings.cfg", "RTCAccuracy=0x00000001"));
  EXPECT_EQ("1700000000", Do("PX.RTC", "GetSeconds"));
  EXPECT_TRUE(Traced(3, "SystemPlugin::SetRTC( 1700000000 )\n"));
  EXPECT_TRUE(Traced(5, "SystemPlugin::GetSeconds():  1700000000\n"));
  // With the accuracy back at 0, SetRTC without an argument traces -1 and changes neither the
  // accuracy nor the seconds.
  Do("PX.RTC", "SetRTCAccuracy", {host.Int(0)});
  Do("PX.RTC", "SetRTC");
  EXPECT_TRUE(Traced(3, "SystemPlugin::SetRTC( -1 )\n"));
  EXPECT_EQ("0", Do("PX.RTC", "GetRTCAccuracy"));
  EXPECT_EQ("1700000000", Do("PX.RTC", "GetSeconds"));
}

TEST_F(SystemClasses, VersionLinesFromMetadataFilesAndTheBootLoaderQuery) {
  // This is the exact shell line the plug-in must run; it leaves the boot loader's answer in
  // /tmp/eb.
  const std::string query = "get-bootstrap-version2 < /dev/`fgrep NOR_Boot /proc/mtd | cut -d : -f 1` > /tmp/eb";
  // The recorded commands are cleared, so Recorded holds only this test's commands.
  pxos::device::InstallDeviceCommands();
  pxos::commands::ClearRecorded();
  // With no version file and no /tmp/eb, Firmware is empty and the query has to run.
  pxtest::RemoveAll("/etc/version");
  pxtest::RemoveAll("/tmp/eb");
  pxtest::WriteFile("/PX/Base/Flash/meta.inf", "Type=\"System\"\nPackageID=\"ID-Flash\"\nVersion=\"9.1\"\n");
  pxos::device::SetBootstrapVersion("1.2\n");
  const std::string serial = BaseUtils::Instance()->GetSerialNumber().raw();
  // Only Firmware and Bootstrap vary. Flash comes from the meta.inf written above, Tessel and
  // Base-bin are "Not Available", and Serial comes from BaseUtils.
  auto lines = [&](const std::string& firmware, const std::string& bootstrap) {
    return "[\"Flash: 9.1\",\"Tessel: Not Available\",\"Base-bin: Not Available\",\"Firmware: " + firmware +
           "\",\"Bootstrap: " + bootstrap + "\",\"Serial: " + serial + "\"]";
  };

  // No version file; no cached answer: the query runs once and its answer stays.
  EXPECT_EQ(lines("", "1.2"), Sys("GetVersionInfo"));
  // The query is recorded once.
  EXPECT_EQ((std::vector<std::string>{query}), pxos::commands::Recorded());
  EXPECT_EQ("1.2\n", pxtest::ReadFile("/tmp/eb"));
  // The version file's two lines are joined with no separator, so "1.2" and "3.4" give "1.23.4".
  // The answer already in /tmp/eb keeps the query from running again.
  pxtest::WriteFile("/etc/version", "1.2\n3.4\n");
  EXPECT_EQ(lines("1.23.4", "1.2"), Sys("GetVersionInfo"));
  EXPECT_EQ(1u, pxos::commands::Recorded().size());

  // The query writes nothing: no boot loader found.
  pxtest::RemoveAll("/tmp/eb");
  // With /tmp/eb gone and the command failing, the query runs a second time; it writes nothing, so
  // Bootstrap reads "NoBootstrapFound".
  pxos::device::FailCommand("get-bootstrap-version2", 1, 127);
  EXPECT_EQ(lines("1.23.4", "NoBootstrapFound"), Sys("GetVersionInfo"));
  EXPECT_EQ((std::vector<std::string>{query, query}), pxos::commands::Recorded());
  EXPECT_FALSE(pxtest::Exists("/tmp/eb"));
  // Clearing the record keeps these commands out of later tests.
  pxos::commands::ClearRecorded();
}

// The boot loader's answer is never read or written through a link planted at its name.
TEST_F(SystemClasses, TheBootLoaderAnswerIsNotTakenThroughALink) {
  pxos::device::InstallDeviceCommands();
  pxos::device::SetBootstrapVersion("1.2\n");
  pxtest::WriteFile("/PX/Base/precious.txt", "keep me\n");
  // There are two link targets: an existing file whose text must survive, and a path that must not
  // be created through the link.
  for (const char* target : {"/PX/Base/precious.txt", "/PX/Base/made-by-link.txt"}) {
    SCOPED_TRACE(target);
    pxtest::RemoveAll("/tmp/eb");
    pxtest::MakeDirs("/tmp");
    // The link at /tmp/eb is made with the paths that pxtest::Host returns for the target and the
    // link.
    ASSERT_EQ(0, symlink(pxtest::Host(target).c_str(), pxtest::Host("/tmp/eb").c_str()));
    EXPECT_NE(std::string::npos, Sys("GetVersionInfo").find("\"Bootstrap: 1.2\""));
    // /tmp/eb reads back the answer. After the loop, the first target still has its text and the
    // second target does not exist.
    EXPECT_EQ("1.2\n", pxtest::ReadFile("/tmp/eb"));
  }
  EXPECT_EQ("keep me\n", pxtest::ReadFile("/PX/Base/precious.txt"));
  EXPECT_FALSE(pxtest::Exists("/PX/Base/made-by-link.txt"));
  pxos::commands::ClearRecorded();
}

TEST_F(SystemClasses, LanguagePacksAsObjects) {
  // With no Lang_ folders the result is an empty array.
  EXPECT_EQ("[]", Sys("GetLanguages"));
  // A pack's SelectLanguage.json keys come back with a leading underscore and a lower-case first
  // letter, members in name order, and absent lists as empty arrays.
  pxtest::WriteFile("/PX/Base/Lang_fr/Data/SelectLanguage.json",
                    R"({"LanguageSelectionText": "Choisis", "LanguageSelectionAudio": ["a.ogg", "b.ogg"],)"
                    R"( "LanguageSettingText": "Langue", "SaveText": "Garder"})");
  Plovix::Tessel::Host::ClearCapturedDebug();
  EXPECT_EQ(R"([{"_flags":[],"_languageSelectionAudio":["a.ogg","b.ogg"],"_languageSelectionText":"Choisis",)"
            R"("_languageSettingAudio":[],"_languageSettingText":"Langue","_saveText":"Garder"}])",
            Sys("GetLanguages"));
  // The trace reports the number of packs found, 1 here.
  EXPECT_TRUE(Traced(3, "SystemPlugin:  PX.CSystem.getLanguages(): 1\n"));
  pxtest::WriteFile(
      "/PX/Base/Lang_de/Data/SelectLanguage.json",
      R"({"Flags": [{"LocaleCode": "de-de", "Art": "de.png", "Audio": "de.ogg"}, {"LocaleCode": "de-at"}]})");
  // Each Flags entry becomes an object with _art, _audio and _localeCode, and a missing string
  // becomes "".
  const std::string packs = Sys("GetLanguages");
  EXPECT_NE(std::string::npos, packs.find(R"("_flags":[{"_art":"de.png","_audio":"de.ogg","_localeCode":"de-de"},)"
                                          R"({"_art":"","_audio":"","_localeCode":"de-at"}])"))
      << packs;
}

TEST_F(SystemClasses, PathsLookupsAndFlags) {
  EXPECT_EQ(Q("/PX/Base/"), Data("GetBasePath"));
  EXPECT_EQ(Q(CSystemData::Instance()->GetPetResourcesPath().raw()), Data("GetPetResourcesPath"));
  EXPECT_EQ("true", Data("IsPXPlatform"));
  EXPECT_EQ("false", Data("GetKobiLegacyFlag"));
  // With no argument the setter leaves the flag true.
  Data("SetKobiLegacyFlag", {host.Bool(true)});
  EXPECT_EQ("true", Data("GetKobiLegacyFlag"));
  Data("SetKobiLegacyFlag");
  EXPECT_EQ("true", Data("GetKobiLegacyFlag"));
  Plovix::Tessel::Host::ClearCapturedDebug();
  // Each Find call with no argument fails and traces "too few arguments" at level 3.
  for (const char* method : {"FindArt", "FindAudio", "FindWidget"}) {
    EXPECT_EQ("<bad-argument>", Data(method)) << method;
    EXPECT_TRUE(Traced(3, "SystemPlugin::" + std::string(method) + "(): too few arguments\n")) << method;
  }
  // An unknown widget gives an empty string rather than a failure, traced with an empty result.
  EXPECT_EQ("\"\"", Data("FindWidget", {host.String("NoSuchWidget")}));
  EXPECT_TRUE(Traced(3, "SystemPlugin::FindWidget( \"NoSuchWidget\" ): \n"));
  // The expected path comes from CSystemData itself, so the check covers the plug-in's
  // pass-through and not where Error.png is.
  const std::string art = CSystemData::Instance()->FindArt("Error.png").raw();
  EXPECT_EQ(Q(art), Data("FindArt", {host.String("Error.png")}));
}
