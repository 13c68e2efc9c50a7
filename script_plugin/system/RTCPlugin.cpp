// PX.RTC: the device clock through the framework's clock, its constants, and who set the
// clock (the setting "RTCAccuracy").
#include <cstring>
#include <string>

#include <SparvoBase/RTC.h>
#include "entry/PluginDebug.h"
#include "system/SystemArgs.h"
#include "system/SystemPlugin.h"
#include "values/ScriptText.h"

using namespace systemargs;

// A missing argument or an unknown name, including the default "null", matches no constant and is
// reported as a bad argument.
void RTC__resolve(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "RTC__resolve\n");
  std::string name = "null";
  if (fn->mArgCount > 0) {
    ScriptText text(fn->mExtension, fn->mArgs[0]);
    if (text.get() != nullptr) name = text.get();
  }
  static const struct {
    const char* name;
    tRTCAccuracy value;
  } kConstants[] = {
      {"kRTC_SetByDevice", kRTC_SetByDevice},
      {"kRTC_SetByUser", kRTC_SetByUser},
      {"kRTC_SetByUPC", kRTC_SetByUPC},
  };
  for (const auto& constant : kConstants) {
    // The matching constant's value is returned as an int, and the search stops at the first
    // match.
    if (name == constant.name) return SetInt(fn, static_cast<int>(constant.value));
  }
  SetBadArgument(fn);
}

void GetSeconds(FnInfo* fn) {
  const int seconds = RTC::GetSeconds();
  SetInt(fn, seconds);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetSeconds():  %d\n", seconds);
}

void SetRTC(FnInfo* fn) {
  int seconds = -1;
  // Without an integer argument the clock and its accuracy stay unchanged, and -1 is logged.
  if (IntArg(fn, 0, seconds)) {
    RTC::SetRTC(seconds);
    // A clock set from a title is the user's.
    sys().SetRTCAccuracy(kRTC_SetByUser);
  }
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::SetRTC( %d )\n", seconds);
}

void GetRTCAccuracy(FnInfo* fn) {
  // The stored accuracy is returned as a plain int, matching the values RTC__resolve hands out.
  const int accuracy = static_cast<int>(sys().GetRTCAccuracy());
  SetInt(fn, accuracy);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetRTCAccuracy():  %d\n", accuracy);
}

void SetRTCAccuracy(FnInfo* fn) {
  int accuracy = -1;
  bool set = false;
  // The value is not range-checked here; the script gets the setter's result, or false when the
  // argument is missing.
  if (IntArg(fn, 0, accuracy)) set = sys().SetRTCAccuracy(static_cast<tRTCAccuracy>(accuracy));
  SetBool(fn, set);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::SetRTCAccuracy( %d ): %s\n", accuracy, TrueFalse(set));
}
