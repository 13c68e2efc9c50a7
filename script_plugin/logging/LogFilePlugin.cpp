// PX.Logging.CLogFile and the resolved constants of the log and of three event classes.
#include <cstring>

#include <SparvoJSON/LogFile.h>
#include "entry/PluginDebug.h"
#include "logging/LoggingPlugin.h"
#include "values/ScriptText.h"

namespace {
// One name a __resolve lookup can match, and the int it answers.
struct Constant {
  const char* name;
  int value;
};
// Each table belongs to one class only, so the same name can mean different values: kReasonUser is
// 3 here but 1 in kTitleExit.
const Constant kActivityExit[] = {{"kReasonUnknown", 0}, {"kReasonComplete", 1}, {"kReasonFailed", 2},
                                  {"kReasonUser", 3},    {"kReasonIdle", 4},     {"kReasonSystem", 5}};
const Constant kTitleExit[] = {{"kReasonUnknown", 0}, {"kReasonUser", 1}, {"kReasonIdle", 2}, {"kReasonSystem", 3}};
const Constant kUserLogOut[] = {{"kCauseUnknown", 0},      {"kCauseNormalLogOut", 1},       {"kCauseNormalShutdown", 2},
                                {"kCauseIdleShutdown", 3}, {"kCauseLowBatteryShutdown", 4}, {"kCauseReboot", 5},
                                {"kCauseUsbAttach", 6}};
// The two negative profiles pass through SetCurrentProfile's cast to tPlayerID like any other
// value.
const Constant kLogFile[] = {{"LOGGING_PROFILE_0", 0},
                             {"LOGGING_PROFILE_1", 1},
                             {"LOGGING_PROFILE_2", 2},
                             {"LOGGING_PROFILE_GUEST", -1},
                             {"LOGGING_PROFILE_UNSET", -2}};

// The constant named by the argument, exactly; else the bad-argument value.
template <size_t N>
void Resolve(FnInfo* fn, const char* native, const Constant (&table)[N]) {
  debugMPI_.DebugOut(kPluginTrace, "%s::__resolve\n", native);
  ExtensionInterface* ext = fn->mExtension;
  if (fn->mArgCount >= 1) {
    const ScriptText name(ext, fn->mArgs[0]);
    // A linear scan with case-sensitive strcmp, so "kreasonuser" finds nothing. A null text or a
    // missing argument also falls through to the bad-argument value.
    for (const Constant& c : table) {
      if (name.get() != nullptr && std::strcmp(name.get(), c.name) == 0) {
        ext->SetInt(ext, fn->mResult, c.value);
        return;
      }
    }
  }
  ext->SetSpecial(ext, fn->mResult, kExtSpecialBadArgument);
}
}  // namespace

void ActivityExitResolve(FnInfo* fn) { Resolve(fn, "PX_Logging_CActivityExit", kActivityExit); }
void TitleExitResolve(FnInfo* fn) { Resolve(fn, "PX_Logging_CTitleExit", kTitleExit); }
void UserLogOutResolve(FnInfo* fn) { Resolve(fn, "PX_Logging_CUserLogOut", kUserLogOut); }
void PX_Logging_CLogFile::__resolve(FnInfo* fn) { Resolve(fn, "PX_Logging_CLogFile", kLogFile); }

void PX_Logging_CLogFile::SetCurrentProfile(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_Logging_CLogFile::SetCurrentProfile\n");
  int profile = 0;
  // Without an argument, profile stays 0, so SetCurrentProfile() selects the same profile as
  // LOGGING_PROFILE_0.
  if (fn->mArgCount >= 1) fn->mExtension->GetInt(fn->mExtension, fn->mArgs[0], &profile);
  CLogFile::Instance()->SetCurrentProfile(static_cast<tPlayerID>(profile));
}

void PX_Logging_CLogFile::IsProfileSet(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_Logging_CLogFile::IsProfileSet\n");
  fn->mExtension->SetBool(fn->mExtension, fn->mResult, CLogFile::Instance()->IsProfileSet());
}

void PX_Logging_CLogFile::Append(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_Logging_CLogFile::Append\n");
  ExtensionInterface* ext = fn->mExtension;
  void* object = nullptr;
  if (fn->mArgCount >= 1) ext->GetObject(ext, fn->mArgs[0], &object);
  // Each early return leaves the call's result unset and appends nothing.
  if (object == nullptr) {
    debugMPI_.DebugOut(kPluginTrace, "\tnothing to append\n");
    return;
  }
  void* native = nullptr;
  ext->GetNativeInstance(ext, object, &native);
  if (native == nullptr) {
    debugMPI_.DebugOut(kPluginWarning, "\targument was not a log event type - not appending\n");
    return;
  }
  // Set membership and the mark are both checked before the cast, so a native pointer owned by
  // another class is never read as an event.
  if (!PX_Logging_BaseType::IsLiveEvent(native)) return;  // another class's native object
  CLogData* record = static_cast<PX_Logging_BaseType*>(native)->mRecord;
  // The record is passed by reference and stays owned by the event, which deletes it in its
  // destructor. Nothing clears it here, so the same event can be appended again.
  if (record != nullptr) CLogFile::Instance()->Append(*record);
}
