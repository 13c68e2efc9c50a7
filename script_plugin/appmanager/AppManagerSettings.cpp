// PX.AppManager's queries and switches: the relaunch question, the pause key and the
// inactivity timers.
#include <SparvoBase/AppManager.h>
#include "appmanager/AppManagerPlugin.h"
#include "entry/PluginDebug.h"

namespace {
// The bool argument, or false with the "no value" trace when there is none.
bool HandlerBoolArg(FnInfo* fn, const char* handler, bool* value) {
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginTrace, "no value passed to AppManagerPlugin::%s, ignore\n", handler);
    return false;
  }
  int word = 0;
  fn->mExtension->GetBool(fn->mExtension, fn->mArgs[0], &word);
  *value = word != 0;
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::%s( %s )\n", handler, *value ? "true" : "false");
  return true;
}
}  // namespace

void isBaseAppRelaunch(FnInfo* fn) {
  const bool relaunch = CAppManager::Instance()->GetLaunchCount() > 1u;
  debugMPI_.DebugOut(kPluginInfo, "AppManagerPlugin::isBaseAppRelaunch, %s\n", relaunch ? "TRUE" : "FALSE");
  fn->mExtension->SetBool(fn->mExtension, fn->mResult, relaunch);
}

void getPausable(FnInfo* fn) {
  const bool pausable = CAppManager::Instance()->GetPausable();
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::getPausable(), %s\n", pausable ? "true" : "false");
  fn->mExtension->SetBool(fn->mExtension, fn->mResult, pausable);
}

void setPausable(FnInfo* fn) {
  bool value = false;
  if (HandlerBoolArg(fn, "setPausable", &value)) CAppManager::Instance()->SetPausable(value);
}

void enableInactivity(FnInfo* fn) {
  bool value = false;
  if (HandlerBoolArg(fn, "enableInactivity", &value)) CAppManager::Instance()->EnableInactivity(value);
}
