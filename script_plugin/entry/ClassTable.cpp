// The registration table: the 57 script classes in registration order, their methods in
// array order (kInstance marks an instance method, every other is a class function), and the
// native handlers.
#include "entry/ClassTable.h"

#include "appmanager/AppManagerPlugin.h"
#include "content/PX_CMicroDownloads.h"
#include "content/PX_CThemes.h"
#include "content/PX_CTrailers.h"
#include "debuglog/FRLoggingPlugin.h"
#include "file/PX_File.h"
#include "json/PX_JSON.h"
#include "logging/LoggingPlugin.h"
#include "os/PX_OS.h"
#include "records/PX_CCyo.h"
#include "records/PX_CMetaInfo.h"
#include "records/PX_CMilestones.h"
#include "records/PlayerProfilePlugin.h"
#include "sensors/AccelerometerPlugin.h"
#include "sensors/CartridgePlugin.h"
#include "sensors/MicrophonePlugin.h"
#include "sensors/PowerPlugin.h"
#include "system/SystemPlugin.h"
#include "touch/TouchscreenPlugin.h"

namespace {
// Short alias used in the Flags column of the method rows. NewDescriptor copies each row's flag
// unchanged into the player's mMethodFlags array, so this value and kInstance are the only two
// flags a row carries.
const uint32_t kClass = kPluginClassFunction;
// Marks an instance method. In this table it appears only in classes whose row also names a
// constructor and destructor (PX.CCyo, PX.File, PX.CMetaInfo, PX.CPlayerProfile).
const uint32_t kInstance = kPluginInstanceMethod;
// Expands to the two ClassRow fields methods and methodCount: the array and its element count. For
// example, METHODS(kPower) gives kPower, 3/1, that is 3. It counts correctly only for a real
// array; given a pointer, sizeof would measure the pointer and produce a wrong methodCount.
#define METHODS(rows) rows, sizeof(rows) / sizeof(rows[0])

// Thirteen class functions for PX.Accelerometer. The class row has no constructor, so scripts
// reach these only through the class itself.
const MethodRow kAccelerometer[] = {
    {"IsAccelerometerPresent", kClass, isAccelerometerPresent},
    {"StartAccelerometerListener", kClass, startAccelerometerListener},
    {"GetAccelerometerEventQueue", kClass, getAccelerometerEventQueue},
    {"StopAccelerometerListener", kClass, stopAccelerometerListener},
    {"GetAccelerometerRate", kClass, getAccelerometerRate},
    {"SetAccelerometerRate", kClass, setAccelerometerRate},
    {"GetAccelerometerMode", kClass, getAccelerometerMode},
    {"SetAccelerometerMode", kClass, setAccelerometerMode},
    {"AllowOrientationChange", kClass, allowOrientationChange},
    {"GetOrientation", kClass, getOrientation},
    {"SetOrientation", kClass, setOrientation},
    {"AddOrientationListener", kClass, addOrientationListener},
    {"RemoveOrientationListener", kClass, removeOrientationListener},
};
// Nine class functions. The PX.AppManager row that uses them is the only one with a constructor
// and destructor of its own and an appManagerMark of 1; every other row has 0.
const MethodRow kAppManager[] = {
    {"PopApp", kClass, popApp},
    {"PushApp", kClass, pushApp},
    {"ReplaceTopApp", kClass, replaceTopApp},
    {"ReplaceAllWithApp", kClass, replaceAllWithApp},
    {"IsBaseAppRelaunch", kClass, isBaseAppRelaunch},
    {"GetPausable", kClass, getPausable},
    {"SetPausable", kClass, setPausable},
    {"MarkRecent", kClass, markRecent},
    {"EnableInactivity", kClass, enableInactivity},
};
// Three class functions for PX.GameViewFrameIO, with no constructor.
const MethodRow kGameViewFrameIO[] = {
    {"ChangeViewFrame", kClass, changeViewFrame},
    {"ShowVirtualButton", kClass, showVirtualButton},
    {"BlinkVirtualButton", kClass, blinkVirtualButton},
};
// Four class functions for PX.Cartridge. Start, Get and Stop sit next to each other here, but the
// table imposes no call order among them.
const MethodRow kCartridge[] = {
    {"GetCartridgeState", kClass, getCartridgeState},
    {"StartCartridgeListener", kClass, startCartridgeListener},
    {"GetCartridgeEventQueue", kClass, getCartridgeEventQueue},
    {"StopCartridgeListener", kClass, stopCartridgeListener},
};
// Two class functions for PX.CConsumable, both handled by static members of PX_CConsumable.
const MethodRow kCConsumable[] = {
    {"Get", kClass, PX_CConsumable::Get},
    {"Receive", kClass, PX_CConsumable::Receive},
};
const MethodRow kCCyo[] = {
    {"__resolve", kClass, PX_CCyo::__resolve},
    {"IsLoaded", kInstance, PX_CCyo::IsLoaded},
    {"size", kInstance, PX_CCyo::size},
    {"SetStatus", kInstance, PX_CCyo::SetStatus},
    {"GetStatus", kInstance, PX_CCyo::GetStatus},
    {"GetValue", kInstance, PX_CCyo::GetValue},
    {"GetAudio", kInstance, PX_CCyo::GetAudio},
    {"GetCompletionParameters", kInstance, PX_CCyo::GetCompletionParameters},
};
// The first five rows (close through readline) are instance methods and the last seven are class
// functions. The player receives them in this same order, because NewDescriptor copies index i to
// index i.
const MethodRow kFile[] = {
    {"close", kInstance, PX_File::close},
    {"write", kInstance, PX_File::write},
    {"writeline", kInstance, PX_File::writeline},
    {"read", kInstance, PX_File::read},
    {"readline", kInstance, PX_File::readline},
    {"isfile", kClass, PX_File::isfile},
    {"isdir", kClass, PX_File::isdir},
    {"exists", kClass, PX_File::exists},
    {"rm", kClass, PX_File::rm},
    {"listdir", kClass, PX_File::listdir},
    {"getbulkfreebytes", kClass, PX_File::getbulkfreebytes},
    {"copyatomic", kClass, PX_File::copyatomic},
};
// A single class function. METHODS(kOS) therefore yields a methodCount of 1.
const MethodRow kOS[] = {
    {"system", kClass, PX_OS_system},
};
// The six FRLogging handlers. The four Log rows differ only in the debug level passed to the
// shared Log helper. SetLogLevel rejects levels outside 1 to 5, and it changes the master level
// only after the level file has been written and flushed.
const MethodRow kFRLogging[] = {
    {"LogError", kClass, FRLoggingPlugin::LogError},       {"LogWarning", kClass, FRLoggingPlugin::LogWarning},
    {"LogInfo", kClass, FRLoggingPlugin::LogInfo},         {"LogVerbose", kClass, FRLoggingPlugin::LogVerbose},
    {"GetLogLevel", kClass, FRLoggingPlugin::GetLogLevel}, {"SetLogLevel", kClass, FRLoggingPlugin::SetLogLevel},
};
// Two class functions for PX.JSON.
const MethodRow kJSON[] = {
    {"load", kClass, PX_JSON::load},
    {"save", kClass, PX_JSON::save},
};
// __resolve is the only method of PX.Logging.CActivityExit. Its class row still carries
// EventConstructor<4> and EventDestructor<4>.
const MethodRow kLogCActivityExit[] = {
    {"__resolve", kClass, ActivityExitResolve},
};
// __resolve is the only method of PX.Logging.CTitleExit, alongside EventConstructor<9>.
const MethodRow kLogCTitleExit[] = {
    {"__resolve", kClass, TitleExitResolve},
};
// __resolve is the only method of PX.Logging.CUserLogOut, alongside EventConstructor<16>.
const MethodRow kLogCUserLogOut[] = {
    {"__resolve", kClass, UserLogOutResolve},
};
// Four class functions. The PX.Logging.CLogFile row has no constructor and takes no
// EventConstructor index, unlike the logging classes around it.
const MethodRow kLogCLogFile[] = {
    {"SetCurrentProfile", kClass, PX_Logging_CLogFile::SetCurrentProfile},
    {"IsProfileSet", kClass, PX_Logging_CLogFile::IsProfileSet},
    {"Append", kClass, PX_Logging_CLogFile::Append},
    {"__resolve", kClass, PX_Logging_CLogFile::__resolve},
};
// One class function named "get". The same name also appears in kCTrailers and kCThemes; each is
// registered under its own class.
const MethodRow kCMicroDownloads[] = {
    {"get", kClass, PX_CMicroDownloads::get},
};
// One class function for PX.CTrailers.
const MethodRow kCTrailers[] = {
    {"get", kClass, PX_CTrailers::get},
};
// One class function for PX.CThemes.
const MethodRow kCThemes[] = {
    {"get", kClass, PX_CThemes::get},
};
// All 31 rows are instance methods, so PX.CMetaInfo has no class function at all. Its Save is an
// instance method, unlike the class function Save in kCSystem.
const MethodRow kCMetaInfo[] = {
    {"IsValid", kInstance, PX_CMetaInfo::IsValid},
    {"IsHidden", kInstance, PX_CMetaInfo::IsHidden},
    {"SetHidden", kInstance, PX_CMetaInfo::SetHidden},
    {"GetProductId", kInstance, PX_CMetaInfo::GetProductId},
    {"SetProductId", kInstance, PX_CMetaInfo::SetProductId},
    {"GetPackageVersion", kInstance, PX_CMetaInfo::GetPackageVersion},
    {"GetDeviceType", kInstance, PX_CMetaInfo::GetDeviceType},
    {"GetPackageName", kInstance, PX_CMetaInfo::GetPackageName},
    {"SetPackageName", kInstance, PX_CMetaInfo::SetPackageName},
    {"GetPackageId", kInstance, PX_CMetaInfo::GetPackageId},
    {"SetPackageId", kInstance, PX_CMetaInfo::SetPackageId},
    {"GetShortName", kInstance, PX_CMetaInfo::GetShortName},
    {"SetShortName", kInstance, PX_CMetaInfo::SetShortName},
    {"GetPackageType", kInstance, PX_CMetaInfo::GetPackageType},
    {"SetPackageType", kInstance, PX_CMetaInfo::SetPackageType},
    {"GetPublisher", kInstance, PX_CMetaInfo::GetPublisher},
    {"GetDeveloper", kInstance, PX_CMetaInfo::GetDeveloper},
    {"SetDeveloper", kInstance, PX_CMetaInfo::SetDeveloper},
    {"GetPartNumber", kInstance, PX_CMetaInfo::GetPartNumber},
    {"SetPartNumber", kInstance, PX_CMetaInfo::SetPartNumber},
    {"GetIcon", kInstance, PX_CMetaInfo::GetIcon},
    {"SetIcon", kInstance, PX_CMetaInfo::SetIcon},
    {"GetPreviewImage", kInstance, PX_CMetaInfo::GetPreviewImage},
    {"SetPreviewImage", kInstance, PX_CMetaInfo::SetPreviewImage},
    {"GetLargeIcon", kInstance, PX_CMetaInfo::GetLargeIcon},
    {"GetAppSo", kInstance, PX_CMetaInfo::GetAppSo},
    {"GetTagInt", kInstance, PX_CMetaInfo::GetTagInt},
    {"GetTagString", kInstance, PX_CMetaInfo::GetTagString},
    {"GetPathToUploadContent", kInstance, PX_CMetaInfo::GetPathToUploadContent},
    {"SetPathToUploadContent", kInstance, PX_CMetaInfo::SetPathToUploadContent},
    {"Save", kInstance, PX_CMetaInfo::Save},
};
// Six class functions, even though the PX.Microphone row also names PX_Microphone's constructor
// and destructor.
const MethodRow kMicrophone[] = {
    {"AddMicrophoneListener", kClass, PX_Microphone::AddMicrophoneListener},
    {"RemoveMicrophoneListener", kClass, PX_Microphone::RemoveMicrophoneListener},
    {"SetMicrophoneParameter", kClass, PX_Microphone::SetMicrophoneParameter},
    {"GetMicrophoneParameter", kClass, PX_Microphone::GetMicrophoneParameter},
    {"StartMicrophoneCapture", kClass, PX_Microphone::StartMicrophoneCapture},
    {"StopMicrophoneCapture", kClass, PX_Microphone::StopMicrophoneCapture},
};
// Five class functions for PX.CMilestones, laid out two per line. The layout does not affect their
// array order.
const MethodRow kCMilestones[] = {
    {"Add", kClass, PX_CMilestones::Add},           {"Remove", kClass, PX_CMilestones::Remove},
    {"Get", kClass, PX_CMilestones::Get},           {"GetMatch", kClass, PX_CMilestones::GetMatch},
    {"ClearAll", kClass, PX_CMilestones::ClearAll},
};
// __resolve is a class function; the 23 rows after it are instance methods, served with
// PlayerProfilePlugin's constructor and destructor from the PX.CPlayerProfile row.
const MethodRow kCPlayerProfile[] = {
    {"__resolve", kClass, PlayerProfilePlugin::__resolve},
    {"GetName", kInstance, PlayerProfilePlugin::GetName},
    {"SetName", kInstance, PlayerProfilePlugin::SetName},
    {"GetGrade", kInstance, PlayerProfilePlugin::GetGrade},
    {"SetGrade", kInstance, PlayerProfilePlugin::SetGrade},
    {"GetGradeRange", kInstance, PlayerProfilePlugin::GetGradeRange},
    {"SetGradeRange", kInstance, PlayerProfilePlugin::SetGradeRange},
    {"GetTheme", kInstance, PlayerProfilePlugin::GetTheme},
    {"SetTheme", kInstance, PlayerProfilePlugin::SetTheme},
    {"GetProfilePicture", kInstance, PlayerProfilePlugin::GetProfilePicture},
    {"SetProfilePicture", kInstance, PlayerProfilePlugin::SetProfilePicture},
    {"Save", kInstance, PlayerProfilePlugin::Save},
    {"IsValid", kInstance, PlayerProfilePlugin::IsValid},
    {"NewProfile", kInstance, PlayerProfilePlugin::NewProfile},
    {"GetId", kInstance, PlayerProfilePlugin::GetId},
    {"RemoveProfile", kInstance, PlayerProfilePlugin::RemoveProfile},
    {"GetBadges", kInstance, PlayerProfilePlugin::GetBadges},
    {"AddBadge", kInstance, PlayerProfilePlugin::AddBadge},
    {"GetPetOnUI", kInstance, PlayerProfilePlugin::GetPetOnUI},
    {"SetPetOnUI", kInstance, PlayerProfilePlugin::SetPetOnUI},
    {"GetDialogOption", kInstance, PlayerProfilePlugin::GetDialogOption},
    {"SetDialogOption", kInstance, PlayerProfilePlugin::SetDialogOption},
    {"GetNumLoginsSinceLastConnect", kInstance, PlayerProfilePlugin::GetNumLoginsSinceLastConnect},
    {"SetNumLoginsSinceLastConnect", kInstance, PlayerProfilePlugin::SetNumLoginsSinceLastConnect},
};
// Three class functions for PX.Power.
const MethodRow kPower[] = {
    {"GetPowerState", kClass, GetPowerState},
    {"AddPowerListener", kClass, AddPowerListener},
    {"RemovePowerListener", kClass, RemovePowerListener},
};
// Sixteen class functions for PX.CSystem. Since the class row has no constructor, Save and IsValid
// here act on the class, not on an instance.
const MethodRow kCSystem[] = {
    {"GetCurrentPlayerID", kClass, getCurrentPlayerID},
    {"SetCurrentPlayerID", kClass, setCurrentPlayerID},
    {"GetLocale", kClass, getLocale},
    {"SetLocale", kClass, setLocale},
    {"GetProgramFileApps", kClass, getProgramFileApps},
    {"GetCartridgeApp", kClass, getCartridgeApp},
    {"AreCheatsEnabled", kClass, areCheatsEnabled},
    {"GetVersionInfo", kClass, getVersionInfo},
    {"GetFRDebugLevel", kClass, getFRDebugLevel},
    {"SetFRDebugLevel", kClass, setFRDebugLevel},
    {"SetCheatsEnabled", kClass, setCheatsEnabled},
    {"GetClockOnUI", kClass, getClockOnUI},
    {"SetClockOnUI", kClass, setClockOnUI},
    {"Save", kClass, save},
    {"IsValid", kClass, isValid},
    {"GetLanguages", kClass, getLanguages},
};
// Nineteen class functions for PX.CSystemData, beginning with __resolve.
const MethodRow kCSystemData[] = {
    {"__resolve", kClass, CSystemData__resolve},
    {"GetBasePath", kClass, GetBasePath},
    {"GetLocalDataPath", kClass, GetLocalDataPath},
    {"GetUploadDataPath", kClass, GetUploadDataPath},
    {"GetDataProfileGamePath", kClass, GetDataProfileGamePath},
    {"GetCurrentTitlePath", kClass, GetCurrentTitlePath},
    {"GetCurrentGameID", kClass, GetCurrentGameID},
    {"SetKobiLegacyFlag", kClass, SetKobiLegacyFlag},
    {"GetKobiLegacyFlag", kClass, GetKobiLegacyFlag},
    {"GetTouchscreenSampleRate", kClass, GetTouchscreenSampleRate},
    {"SetTouchscreenSampleRate", kClass, SetTouchscreenSampleRate},
    {"ResetTouchscreenSampleRate", kClass, ResetTouchscreenSampleRate},
    {"GetBaseTutorialPath", kClass, GetBaseTutorialPath},
    {"GetPetResourcesPath", kClass, GetPetResourcesPath},
    {"GetLocaleCode", kClass, GetLocaleCode},
    {"FindArt", kClass, FindArt},
    {"FindAudio", kClass, FindAudio},
    {"IsPXPlatform", kClass, IsPXPlatform},
    {"FindWidget", kClass, FindWidget},
};
// Five class functions for PX.RTC, beginning with __resolve, laid out several per line.
const MethodRow kRTC[] = {
    {"__resolve", kClass, RTC__resolve},        {"GetSeconds", kClass, GetSeconds},         {"SetRTC", kClass, SetRTC},
    {"GetRTCAccuracy", kClass, GetRTCAccuracy}, {"SetRTCAccuracy", kClass, SetRTCAccuracy},
};
// Three class functions for PX.Touchscreen, the last class registered.
const MethodRow kTouchscreen[] = {
    {"calibrate", kClass, TouchscreenPlugin::calibrate},
    {"getRawX", kClass, TouchscreenPlugin::getRawX},
    {"getRawY", kClass, TouchscreenPlugin::getRawY},
};

// InitPlugin links the descriptors in this row order. Every row names both a constructor and a
// destructor, or neither. A class without methods gives nullptr and 0; NewDescriptor then
// allocates zero-length arrays and never reads methods. The 34 event classes use EventConstructor
// indices 0 to 33, each exactly once; PX.Logging.CLogFile sits between 26 and 27 without one.
// Adding a row changes the count automatically through sizeof.
const ClassRow kRows[] = {
    {"PX.Accelerometer", METHODS(kAccelerometer), nullptr, nullptr, 0},
    {"PX.AppManager", METHODS(kAppManager), AppManagerConstructor, AppManagerDestructor, 1},
    {"PX.GameViewFrameIO", METHODS(kGameViewFrameIO), nullptr, nullptr, 0},
    {"PX.Cartridge", METHODS(kCartridge), nullptr, nullptr, 0},
    {"PX.CConsumable", METHODS(kCConsumable), nullptr, nullptr, 0},
    {"PX.CCyo", METHODS(kCCyo), PX_CCyo::Constructor, PX_CCyo::Destructor, 0},
    {"PX.File", METHODS(kFile), PX_File::Constructor, PX_File::Destructor, 0},
    {"PX.OS", METHODS(kOS), nullptr, nullptr, 0},
    {"PX.FRLogging", METHODS(kFRLogging), nullptr, nullptr, 0},
    {"PX.JSON", METHODS(kJSON), nullptr, nullptr, 0},
    {"PX.Logging.CHintRequest", nullptr, 0, EventConstructor<0>, EventDestructor<0>, 0},
    {"PX.Logging.CWrongAnswer", nullptr, 0, EventConstructor<1>, EventDestructor<1>, 0},
    {"PX.Logging.CHelpRequest", nullptr, 0, EventConstructor<2>, EventDestructor<2>, 0},
    {"PX.Logging.CLevelUp", nullptr, 0, EventConstructor<3>, EventDestructor<3>, 0},
    {"PX.Logging.CActivityExit", METHODS(kLogCActivityExit), EventConstructor<4>, EventDestructor<4>, 0},
    {"PX.Logging.CGameExit", nullptr, 0, EventConstructor<5>, EventDestructor<5>, 0},
    {"PX.Logging.CActivityStart", nullptr, 0, EventConstructor<6>, EventDestructor<6>, 0},
    {"PX.Logging.CGameStart", nullptr, 0, EventConstructor<7>, EventDestructor<7>, 0},
    {"PX.Logging.CRewardEarned", nullptr, 0, EventConstructor<8>, EventDestructor<8>, 0},
    {"PX.Logging.CTitleExit", METHODS(kLogCTitleExit), EventConstructor<9>, EventDestructor<9>, 0},
    {"PX.Logging.CCriticalError", nullptr, 0, EventConstructor<10>, EventDestructor<10>, 0},
    {"PX.Logging.CCorrectAnswerTimed", nullptr, 0, EventConstructor<11>, EventDestructor<11>, 0},
    {"PX.Logging.CSemiCorrectAnswer", nullptr, 0, EventConstructor<12>, EventDestructor<12>, 0},
    {"PX.Logging.CLevelDown", nullptr, 0, EventConstructor<13>, EventDestructor<13>, 0},
    {"PX.Logging.CDebugInfo", nullptr, 0, EventConstructor<14>, EventDestructor<14>, 0},
    {"PX.Logging.CNewUser", nullptr, 0, EventConstructor<15>, EventDestructor<15>, 0},
    {"PX.Logging.CUserLogOut", METHODS(kLogCUserLogOut), EventConstructor<16>, EventDestructor<16>, 0},
    {"PX.Logging.CTitleStart", nullptr, 0, EventConstructor<17>, EventDestructor<17>, 0},
    {"PX.Logging.CNavAreaStart", nullptr, 0, EventConstructor<18>, EventDestructor<18>, 0},
    {"PX.Logging.CActivityPause", nullptr, 0, EventConstructor<19>, EventDestructor<19>, 0},
    {"PX.Logging.CUserLogIn", nullptr, 0, EventConstructor<20>, EventDestructor<20>, 0},
    {"PX.Logging.CCyoStart", nullptr, 0, EventConstructor<21>, EventDestructor<21>, 0},
    {"PX.Logging.CTutorialExit", nullptr, 0, EventConstructor<22>, EventDestructor<22>, 0},
    {"PX.Logging.CSemiCorrectAnswerTimed", nullptr, 0, EventConstructor<23>, EventDestructor<23>, 0},
    {"PX.Logging.CActivityUnpause", nullptr, 0, EventConstructor<24>, EventDestructor<24>, 0},
    {"PX.Logging.CTutorialStart", nullptr, 0, EventConstructor<25>, EventDestructor<25>, 0},
    {"PX.Logging.CWrongAnswerTimed", nullptr, 0, EventConstructor<26>, EventDestructor<26>, 0},
    {"PX.Logging.CLogFile", METHODS(kLogCLogFile), nullptr, nullptr, 0},
    {"PX.Logging.CLowBatteryWarning", nullptr, 0, EventConstructor<27>, EventDestructor<27>, 0},
    {"PX.Logging.CCorrectAnswer", nullptr, 0, EventConstructor<28>, EventDestructor<28>, 0},
    {"PX.Logging.CCyoExit", nullptr, 0, EventConstructor<29>, EventDestructor<29>, 0},
    {"PX.Logging.CNavAreaExit", nullptr, 0, EventConstructor<30>, EventDestructor<30>, 0},
    {"PX.Logging.CGameAreaStart", nullptr, 0, EventConstructor<31>, EventDestructor<31>, 0},
    {"PX.Logging.CGameAreaExit", nullptr, 0, EventConstructor<32>, EventDestructor<32>, 0},
    {"PX.Logging.CAchievementEarned", nullptr, 0, EventConstructor<33>, EventDestructor<33>, 0},
    {"PX.CMicroDownloads", METHODS(kCMicroDownloads), nullptr, nullptr, 0},
    {"PX.CTrailers", METHODS(kCTrailers), nullptr, nullptr, 0},
    {"PX.CThemes", METHODS(kCThemes), nullptr, nullptr, 0},
    {"PX.CMetaInfo", METHODS(kCMetaInfo), PX_CMetaInfo::Constructor, PX_CMetaInfo::Destructor, 0},
    {"PX.Microphone", METHODS(kMicrophone), PX_Microphone::Constructor, PX_Microphone::Destructor, 0},
    {"PX.CMilestones", METHODS(kCMilestones), nullptr, nullptr, 0},
    {"PX.CPlayerProfile", METHODS(kCPlayerProfile), PlayerProfilePlugin::Constructor, PlayerProfilePlugin::Destructor,
     0},
    {"PX.Power", METHODS(kPower), nullptr, nullptr, 0},
    {"PX.CSystem", METHODS(kCSystem), nullptr, nullptr, 0},
    {"PX.CSystemData", METHODS(kCSystemData), nullptr, nullptr, 0},
    {"PX.RTC", METHODS(kRTC), nullptr, nullptr, 0},
    {"PX.Touchscreen", METHODS(kTouchscreen), nullptr, nullptr, 0},
};
}  // namespace

// count is written unconditionally, so it must point to writable storage. For this table it
// receives 57.
const ClassRow* ScriptClassRows(size_t* count) {
  *count = sizeof(kRows) / sizeof(kRows[0]);
  // The rows are a static array that lives as long as the library. This is why NewDescriptor can
  // keep pointers to their names instead of copying them. The caller must not free what it gets
  // back.
  return kRows;
}
