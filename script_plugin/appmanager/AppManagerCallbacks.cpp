// The first PX.AppManager object hears the player's exit and resume notifications; a resume
// copies the started title's document back into the object handed to PushApp.
#include "appmanager/AppManagerPlugin.h"
#include "appmanager/AppManagerState.h"
#include "entry/PluginDebug.h"
#include "values/BaseValue.h"

ExtensionInterface* g_pExtensionInterface = nullptr;
void* g_ObjectHandle = nullptr;
void* gResumeObject = nullptr;
boost::shared_ptr<OZM::CJSonFile> gJSonFile;

namespace {
void CallBack(const char* method) {
  CallRecord call{method, nullptr, 0, 0};
  g_pExtensionInterface->CallMethod(g_pExtensionInterface, g_ObjectHandle, &call, nullptr);
}
}  // namespace

void AppManagerConstructor(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::Constructor\n");
  if (g_pExtensionInterface != nullptr) return;  // the first object wins
  g_pExtensionInterface = fn->mExtension;
  g_ObjectHandle = fn->mObject;
}

void AppManagerDestructor(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::Destructor\n");
  if (g_pExtensionInterface == nullptr || fn->mObject != g_ObjectHandle) return;
  g_pExtensionInterface = nullptr;
  g_ObjectHandle = nullptr;
}

void notifyOnExit(void* data) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::notifyOnExit( %p )\n", data);
  if (g_pExtensionInterface == nullptr || g_ObjectHandle == nullptr) return;
  debugMPI_.DebugOut(kPluginTrace, "\tCalling callback method OnExit\n");
  CallBack("OnExit");
}

void notifyOnResume(void*) {
  if (g_pExtensionInterface == nullptr || g_ObjectHandle == nullptr || !gJSonFile || gResumeObject == nullptr) return;
  ExtensionInterface* ext = g_pExtensionInterface;
  debugMPI_.DebugOut(kPluginTrace, "\tCalling callback method OnResume\n");
  const OZM::Value& root = gJSonFile->mRoot;
  if (root.isObject()) {  // a title may have left anything in the document
    for (const auto& member : root.asMap()) {
      void* slot = nullptr;
      BaseValue* value = NewScriptValue(ext, &slot, member.second);
      ext->SetProperty(ext, gResumeObject, member.first.c_str(), slot);
      delete value;
    }
  }
  // Taken out before the script runs: a PushApp from OnResume starts a resume of its own.
  void* resumed = gResumeObject;
  gResumeObject = nullptr;
  gJSonFile.reset();
  CallBack("OnResume");
  ext->ReleaseObject(ext, resumed);
}
