// The record InitPlugin hands the player, walked as one table against the registration
// order; the player callbacks it registers; records released independently.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FlashKobi/Host/FlashKobiControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace {
// Registration order: script class, hooks, methods ('*' marks an instance method).
struct Expected {
  // `hooks` means both the constructor and the destructor are set. `methods` is a space-separated
  // list in registration order, where a trailing '*' marks an instance method.
  const char* name;
  bool hooks;
  const char* methods;
};
// The event classes are registered as kLogA (27 names), then PX.Logging.CLogFile, then kLogB (7
// names). The table splits them the same way.
const char* const kLogA[] = {"CHintRequest",       "CWrongAnswer",   "CHelpRequest",     "CLevelUp",
                             "CActivityExit",      "CGameExit",      "CActivityStart",   "CGameStart",
                             "CRewardEarned",      "CTitleExit",     "CCriticalError",   "CCorrectAnswerTimed",
                             "CSemiCorrectAnswer", "CLevelDown",     "CDebugInfo",       "CNewUser",
                             "CUserLogOut",        "CTitleStart",    "CNavAreaStart",    "CActivityPause",
                             "CUserLogIn",         "CCyoStart",      "CTutorialExit",    "CSemiCorrectAnswerTimed",
                             "CActivityUnpause",   "CTutorialStart", "CWrongAnswerTimed"};
const char* const kLogB[] = {"CLowBatteryWarning", "CCorrectAnswer", "CCyoExit",          "CNavAreaExit",
                             "CGameAreaStart",     "CGameAreaExit",  "CAchievementEarned"};

// The expected rows in registration order: 10 leading classes, 27 events, CLogFile, 7 events and
// 12 trailing classes, 57 in all. The event rows point into logNames.
std::vector<Expected> Table() {
  // Static, so the c_str pointers held by the returned rows stay valid after Table returns. It is
  // cleared on every call.
  static std::vector<std::string> logNames;  // keeps the texts of the event classes alive
  std::vector<Expected> t = {
      {"PX.Accelerometer", false,
       "IsAccelerometerPresent StartAccelerometerListener GetAccelerometerEventQueue StopAccelerometerListener "
       "GetAccelerometerRate SetAccelerometerRate GetAccelerometerMode SetAccelerometerMode AllowOrientationChange "
       "GetOrientation SetOrientation AddOrientationListener RemoveOrientationListener"},
      {"PX.AppManager", true,
       "PopApp PushApp ReplaceTopApp ReplaceAllWithApp IsBaseAppRelaunch GetPausable SetPausable MarkRecent "
       "EnableInactivity"},
      {"PX.GameViewFrameIO", false, "ChangeViewFrame ShowVirtualButton BlinkVirtualButton"},
      {"PX.Cartridge", false, "GetCartridgeState StartCartridgeListener GetCartridgeEventQueue StopCartridgeListener"},
      {"PX.CConsumable", false, "Get Receive"},
      {"PX.CCyo", true, "__resolve IsLoaded* size* SetStatus* GetStatus* GetValue* GetAudio* GetCompletionParameters*"},
      {"PX.File", true,
       "close* write* writeline* read* readline* isfile isdir exists rm listdir getbulkfreebytes copyatomic"},
      {"PX.OS", false, "system"},
      {"PX.FRLogging", false, "LogError LogWarning LogInfo LogVerbose GetLogLevel SetLogLevel"},
      {"PX.JSON", false, "load save"},
  };
  logNames.clear();
  // Reserving 64, more than the 34 event names, keeps push_back from reallocating. A reallocation
  // would move the strings and leave earlier c_str pointers dangling.
  logNames.reserve(64);
  auto logClass = [&](const char* event) {
    logNames.push_back(std::string("PX.Logging.") + event);
    std::string e = event;
    // Every event class has hooks. Only these three also register "__resolve"; the rest register
    // no methods at all.
    bool resolve = e == "CActivityExit" || e == "CTitleExit" || e == "CUserLogOut";
    t.push_back({logNames.back().c_str(), true, resolve ? "__resolve" : ""});
  };
  for (const char* e : kLogA) logClass(e);
  t.push_back({"PX.Logging.CLogFile", false, "SetCurrentProfile IsProfileSet Append __resolve"});
  for (const char* e : kLogB) logClass(e);
  std::vector<Expected> rest = {
      {"PX.CMicroDownloads", false, "get"},
      {"PX.CTrailers", false, "get"},
      {"PX.CThemes", false, "get"},
      {"PX.CMetaInfo", true,
       "IsValid* IsHidden* SetHidden* GetProductId* SetProductId* GetPackageVersion* GetDeviceType* "
       "GetPackageName* SetPackageName* GetPackageId* SetPackageId* GetShortName* SetShortName* GetPackageType* "
       "SetPackageType* GetPublisher* GetDeveloper* SetDeveloper* GetPartNumber* SetPartNumber* GetIcon* SetIcon* "
       "GetPreviewImage* SetPreviewImage* GetLargeIcon* GetAppSo* GetTagInt* GetTagString* "
       "GetPathToUploadContent* SetPathToUploadContent* Save*"},
      {"PX.Microphone", true,
       "AddMicrophoneListener RemoveMicrophoneListener SetMicrophoneParameter GetMicrophoneParameter "
       "StartMicrophoneCapture StopMicrophoneCapture"},
      {"PX.CMilestones", false, "Add Remove Get GetMatch ClearAll"},
      {"PX.CPlayerProfile", true,
       "__resolve GetName* SetName* GetGrade* SetGrade* GetGradeRange* SetGradeRange* GetTheme* SetTheme* "
       "GetProfilePicture* SetProfilePicture* Save* IsValid* NewProfile* GetId* RemoveProfile* GetBadges* "
       "AddBadge* GetPetOnUI* SetPetOnUI* GetDialogOption* SetDialogOption* GetNumLoginsSinceLastConnect* "
       "SetNumLoginsSinceLastConnect*"},
      {"PX.Power", false, "GetPowerState AddPowerListener RemovePowerListener"},
      {"PX.CSystem", false,
       "GetCurrentPlayerID SetCurrentPlayerID GetLocale SetLocale GetProgramFileApps GetCartridgeApp "
       "AreCheatsEnabled GetVersionInfo GetFRDebugLevel SetFRDebugLevel SetCheatsEnabled GetClockOnUI "
       "SetClockOnUI Save IsValid GetLanguages"},
      {"PX.CSystemData", false,
       "__resolve GetBasePath GetLocalDataPath GetUploadDataPath GetDataProfileGamePath GetCurrentTitlePath "
       "GetCurrentGameID SetKobiLegacyFlag GetKobiLegacyFlag GetTouchscreenSampleRate SetTouchscreenSampleRate "
       "ResetTouchscreenSampleRate GetBaseTutorialPath GetPetResourcesPath GetLocaleCode FindArt FindAudio "
       "IsPXPlatform FindWidget"},
      {"PX.RTC", false, "__resolve GetSeconds SetRTC GetRTCAccuracy SetRTCAccuracy"},
      {"PX.Touchscreen", false, "calibrate getRawX getRawY"},
  };
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}

// Splits on whitespace. An empty text gives an empty vector, which is how the event classes
// without "__resolve" expect zero methods.
std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}
}  // namespace

TEST_F(PluginTest, RecordWalkedAsOneTable) {
  // The record's own fields are checked before its chain of class descriptors.
  EXPECT_EQ(nullptr, record->mReserved0);
  EXPECT_EQ(nullptr, record->mReserved1);
  EXPECT_STREQ("PlovixPlugin", record->mName);
  EXPECT_NE(nullptr, record->mDestroyPlugin);
  EXPECT_EQ(nullptr, record->mLibraryHandle);
  EXPECT_EQ(nullptr, record->mNext);

  const std::vector<Expected> table = Table();
  ASSERT_EQ(57u, table.size());
  size_t i = 0, withHooks = 0, handlers = 0;
  // Walks the mNext chain. The ASSERT_LT stops a longer chain before it indexes past the table.
  for (const PluginClassInfo* c = record->mFirstClass; c != nullptr; c = c->mNext, ++i) {
    ASSERT_LT(i, table.size()) << "more than 57 descriptors";
    const Expected& e = table[i];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(e.name, c->mClassName);
    std::vector<std::string> methods = Words(e.methods);
    // The count is asserted before the method arrays are indexed with it.
    ASSERT_EQ(methods.size(), c->mMethodCount);
    // The three arrays exist also for no methods.
    ASSERT_NE(nullptr, c->mMethodNames);
    ASSERT_NE(nullptr, c->mMethodFlags);
    ASSERT_NE(nullptr, c->mHandlers);
    for (size_t m = 0; m < methods.size(); ++m) {
      bool instance = methods[m].back() == '*';
      EXPECT_EQ(instance ? methods[m].substr(0, methods[m].size() - 1) : methods[m], c->mMethodNames[m]);
      // Flag 0 marks an instance method and 1 a class method, matching the '*' in the table.
      EXPECT_EQ(instance ? 0u : 1u, c->mMethodFlags[m]) << methods[m];
      EXPECT_NE(nullptr, c->mHandlers[m]) << methods[m];
      ++handlers;
    }
    // Constructor and destructor are set together or not at all, and 40 rows expect them.
    EXPECT_EQ(e.hooks, c->mConstructor != nullptr);
    EXPECT_EQ(e.hooks, c->mDestructor != nullptr);
    withHooks += e.hooks;
    // Only PX.AppManager carries the mark.
    EXPECT_EQ(std::string(e.name) == "PX.AppManager" ? 1u : 0u, c->mAppManagerMark);
    EXPECT_EQ(0u, c->mReserved7);
    EXPECT_EQ(0u, c->mReserved10);
    EXPECT_EQ(0u, c->mReserved11);
  }
  // Together with the ASSERT_LT in the loop, this pins the chain to exactly 57 descriptors.
  // `handlers` is the total number of method words in the table.
  EXPECT_EQ(57u, i);
  EXPECT_EQ(40u, withHooks);
  EXPECT_EQ(182u, handlers);
}

TEST_F(PluginTest, EachInitBuildsAFreshRecordAndRegistersTheCallbacksAgain) {
  using namespace FlashKobi::Host;
  // Registration counts are taken before the second InitPlugin, so each callback must be
  // registered once more.
  const int exits = ExitRegistrations(), resumes = ResumeRegistrations();
  Plovix::Tessel::Host::ClearCapturedDebug();
  PluginInfo* second = InitPlugin(nullptr, nullptr);
  EXPECT_EQ(exits + 1, ExitRegistrations());
  EXPECT_EQ(resumes + 1, ResumeRegistrations());
  bool traced = false;
  for (const auto& line : Plovix::Tessel::Host::CapturedDebug()) {
    // The init trace is expected at module 0x200 and level 5, among any other captured lines.
    traced |= line.module == 0x200 && line.level == 5 && line.text == "calling InitPlugin from PlovixPlugin\n";
  }
  EXPECT_TRUE(traced);
  // Independent records: no descriptor is shared, and releasing one leaves the other whole.
  ASSERT_NE(record, second);
  EXPECT_NE(record->mFirstClass, second->mFirstClass);
  EXPECT_NE(record->mFirstClass->mMethodNames, second->mFirstClass->mMethodNames);
  // Destroying the second record must not touch the first. The first's class name is still
  // readable afterward.
  second->mDestroyPlugin(second);
  EXPECT_STREQ("PX.Accelerometer", record->mFirstClass->mClassName);
  // The registered callbacks answer until the application-stack class is built.
  EXPECT_TRUE(FireExit());
  EXPECT_TRUE(FireResume());
}

TEST(PluginRecord, DestroyPluginSkipsMissingArraysAndReleasesWhatIsLeft) {
  PluginInfo* record = InitPlugin(nullptr, nullptr);
  PluginClassInfo* first = record->mFirstClass;
  // The names array is released and nulled, so destroying the record has to skip the null array
  // and still free the others.
  delete[] first->mMethodNames;
  first->mMethodNames = nullptr;
  record->mDestroyPlugin(record);  // the sanitizer builds report a leak or a second release
}

// Every method of every class reaches a handler of its own: a row left without one would
// crash the player at the script's first call.
TEST(PluginRecord, EveryMethodHasAHandler) {
  // This test uses a record of its own, separate from the fixture's, and destroys it at the end.
  PluginInfo* record = InitPlugin(nullptr, nullptr);
  for (const PluginClassInfo* info = record->mFirstClass; info != nullptr; info = info->mNext) {
    for (uint32_t i = 0; i < info->mMethodCount; ++i) {
      EXPECT_NE(nullptr, info->mHandlers[i]) << info->mClassName << "." << info->mMethodNames[i];
    }
  }
  record->mDestroyPlugin(record);
}
