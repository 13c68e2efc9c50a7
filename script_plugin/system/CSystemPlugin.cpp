// PX.CSystem: the device settings through the plug-in-wide settings object.
#include "entry/PluginDebug.h"
#include "system/SystemArgs.h"
#include "system/SystemPlugin.h"
#include "values/ScriptText.h"

using namespace systemargs;

OZM::CSystem& sys() {
  // Never destroyed: the loader never unloads the plug-in, and every setter has written
  // its change already.
  static OZM::CSystem* settings = new OZM::CSystem();
  return *settings;
}

// Each getter returns the setting through SetInt or SetBool and traces at kPluginTrace, while the
// setters log at kPluginInfo.
void getCurrentPlayerID(FnInfo* fn) {
  const int player = sys().GetCurrentPlayerID();
  SetInt(fn, player);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::getCurrentPlayerID(): %d\n", player);
}

void setCurrentPlayerID(FnInfo* fn) {
  // Starts at -1 so that a missing or non-integer argument logs -1. The unsigned cast in the check
  // turns -1 into 4294967295, which fails the <= 3 test just as 4 does.
  int player = -1;
  // The slots 0 to 3; negative values are out of range too.
  if (IntArg(fn, 0, player) && static_cast<uint32_t>(player) <= 3u) {
    sys().SetCurrentPlayerID(static_cast<tPlayerID>(player));
    debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::setCurrentPlayerID( %d )\n", player);
  } else {
    debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::setCurrentPlayerID( %d ) - Value out of range, ignored\n", player);
  }
}

void getLocale(FnInfo* fn) {
  const Glib::ustring locale = sys().GetLocale();
  SetString(fn, locale.c_str());
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::getLocale(): %s\n", locale.c_str());
}

void setLocale(FnInfo* fn) {
  // With no argument the locale is left unchanged and only "null" is logged.
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::setLocale( \"%s\" )\n", "null");
    return;
  }
  ScriptText locale(fn->mExtension, fn->mArgs[0]);
  // A script value that yields no text sets the locale to the empty string.
  const char* code = locale.get() != nullptr ? locale.get() : "";
  sys().SetLocale(code);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::setLocale( \"%s\" )\n", code);
}

void areCheatsEnabled(FnInfo* fn) {
  const bool enabled = sys().AreCheatsEnabled();
  SetBool(fn, enabled);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::AreCheatsEnabled(): %s\n", TrueFalse(enabled));
}

void getFRDebugLevel(FnInfo* fn) {
  const int level = static_cast<int>(sys().GetFRDebugLevel());
  SetInt(fn, level);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::getFRDebugLevel(): %d\n", level);
}

void setFRDebugLevel(FnInfo* fn) {
  // If IntArg fails, the setter is not called and the log shows -1.
  int level = -1;
  if (IntArg(fn, 0, level)) sys().SetFRDebugLevel(static_cast<unsigned long>(level));
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::setFRDebugLevel( %d )\n", level);
}

void setCheatsEnabled(FnInfo* fn) {
  int flag = 0;
  // BoolArg writes an int, and any nonzero value enables cheats. Without an argument the setting
  // is untouched and 0 is logged.
  if (BoolArg(fn, 0, flag)) sys().SetCheatsEnabled(flag != 0);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin::setCheatsEnabled( %d )\n", flag);
}

void getClockOnUI(FnInfo* fn) {
  const bool shown = sys().GetClockOnUI();
  SetBool(fn, shown);
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::getClockOnUI(): %s\n", TrueFalse(shown));
}

void setClockOnUI(FnInfo* fn) {
  int flag = 0;
  // The setter takes an unsigned char, so the flag is narrowed to its low byte.
  if (BoolArg(fn, 0, flag)) sys().SetClockOnUI(static_cast<unsigned char>(flag & 0xFF));
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::setClockOnUI( %d ): \n", flag);
}

void save(FnInfo* fn) {
  // The setter's success result is handed back to the script as a bool.
  const bool saved = sys().Save();
  SetBool(fn, saved);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin:  PX.CSystem.Save(): %d\n", saved ? 1 : 0);
}

void isValid(FnInfo* fn) {
  // The script gets the settings object's own validity as a bool.
  const bool valid = sys().IsValid();
  SetBool(fn, valid);
  debugMPI_.DebugOut(kPluginInfo, "SystemPlugin:  PX.CSystem.IsValid(): %d\n", valid ? 1 : 0);
}
