// PX.AppManager's title-stack calls: a path and launch data handed to the application manager,
// which loads the title at once. Launch data is null, a text alive during the call, or the
// address of the shared document holding the JSON copy of a script object.
#include <string>

#include <SparvoBase/AppManager.h>
#include "appmanager/AppManagerPlugin.h"
#include "appmanager/AppManagerState.h"
#include "entry/PluginDebug.h"
#include "values/FillJson.h"
#include "values/ScriptArgs.h"

namespace {
// Titles that the application manager hands their launch data as text: ".swf" titles (the
// extension runs from the path's last "." to its first "?") and the tutorial modules.
bool ReadsLaunchText(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string::size_type query = path.find('?');
  const std::string extension =
      query != std::string::npos && query > dot ? path.substr(dot, query - dot) : path.substr(dot);
  if (extension == ".swf") return true;
  const std::string name = path.substr(path.rfind('/') + 1);
  return name == "TutorialApp.so" || name == "EnglishMathFactsTutorial.so";
}

bool HasPath(FnInfo* fn) {
  if (fn->mArgCount >= 1) return true;
  debugMPI_.DebugOut(kPluginTrace, "nothing passed as an app path, ignore\n");
  return false;
}

// ReplaceTopApp and ReplaceAllWithApp: a second argument is launch text, whatever its type.
template <typename Call>
void Replace(FnInfo* fn, Call call) {
  if (!HasPath(fn)) return;
  ExtensionInterface* ext = fn->mExtension;
  Glib::ustring path = ArgText(ext, fn->mArgs[0]);
  if (fn->mArgCount >= 2) {
    Glib::ustring text = ArgText(ext, fn->mArgs[1]);
    call(path, &text);
  } else {
    call(path, nullptr);
  }
}
}  // namespace

void popApp(FnInfo*) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::popApp\n");
  CAppManager::Instance()->PopApp();
}

void pushApp(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::pushApp\n");
  if (!HasPath(fn)) return;
  ExtensionInterface* ext = fn->mExtension;
  Glib::ustring path = ArgText(ext, fn->mArgs[0]);
  Glib::ustring text;
  void* launchData = nullptr;
  if (fn->mArgCount >= 2) {
    int type = 2;  // as the player leaves it when it writes nothing
    ext->GetType(ext, fn->mArgs[1], &type);
    if (type == kExtTypeString) {
      text = ArgText(ext, fn->mArgs[1]);
      launchData = &text;
    } else if (type == kExtTypeObject) {
      void* object = nullptr;
      ext->GetObject(ext, fn->mArgs[1], &object);
      // A resume object replaced before its resume is let go.
      if (gResumeObject != nullptr) ext->ReleaseObject(ext, gResumeObject);
      gResumeObject = object;
      ext->RetainObject(ext, gResumeObject);
      gJSonFile.reset(new OZM::CJSonFile());
      OZM::Value root = FillJsonObject(ext, gResumeObject);
      gJSonFile->mRoot.swap(root);
      launchData = &gJSonFile;
      // Such a title would read the document's address as text: it gets none, and the resume
      // still comes back to the script.
      if (ReadsLaunchText(path.raw())) {
        debugMPI_.DebugOut(kPluginWarning,
                           "WARNING:  AppManagerPlugin::pushApp, %s takes text launch data: object not passed\n",
                           path.c_str());
        launchData = nullptr;
      }
    }
  }
  CAppManager::Instance()->PushApp(path, launchData);
}

void replaceTopApp(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::replaceTopApp\n");
  Replace(fn, [](const Glib::ustring& path, void* data) { CAppManager::Instance()->ReplaceTopApp(path, data); });
}

void replaceAllWithApp(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "AppManagerPlugin::replaceAllWithApp\n");
  Replace(fn, [](const Glib::ustring& path, void* data) { CAppManager::Instance()->ReplaceAllWithApp(path, data); });
}
