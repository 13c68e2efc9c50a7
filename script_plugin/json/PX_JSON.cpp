// PX.JSON.load and save: a JSON document bound to the script's path, converted through the
// value wrappers one way (within a bound on the script values it makes) and written straight
// from the walk of the script value the other.
#include "json/PX_JSON.h"

#include <SparvoJSON/JsonFile.h>
#include "entry/PluginDebug.h"
#include "values/BaseValue.h"
#include "values/FillJson.h"
#include "values/ScriptArgs.h"
#include "values/ScriptValueCost.h"

void PX_JSON::load(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_JSON::load\n");
  if (fn->mArgCount < 1) return;
  ExtensionInterface* ext = fn->mExtension;
  const Glib::ustring path = ArgText(ext, fn->mArgs[0]);
  OZM::CJSonFile document(path, 0);
  if (document.Load() != 0) {
    ext->SetSpecial(ext, fn->mResult, kExtSpecialBadArgument);
  } else if ((document.mRoot.isObject() || document.mRoot.isArray()) && !ScriptValuesFit(document.mRoot)) {
    // Refused as a file that fails to load is, before any script value is made.
    debugMPI_.DebugOut(kPluginWarning,
                       "WARNING:  PX_JSON::load( %s ): its script values would take more than %zu bytes\n",
                       path.c_str(), kMaxScriptValueBytes);
    ext->SetSpecial(ext, fn->mResult, kExtSpecialBadArgument);
  } else if (document.mRoot.isObject()) {
    delete new ObjectValue(ext, &fn->mResult, document.mRoot, false);
  } else if (document.mRoot.isArray()) {
    delete new ArrayValue(ext, &fn->mResult, document.mRoot, false);
  } else {
    ext->SetSpecial(ext, fn->mResult, kExtSpecialBadArgument);
  }
}

void PX_JSON::save(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_JSON::save\n");
  if (fn->mArgCount < 1) return;
  ExtensionInterface* ext = fn->mExtension;
  Glib::ustring path = ArgText(ext, fn->mArgs[0]);
  if (fn->mArgCount < 2) return;
  void* object = nullptr;
  ext->GetObject(ext, fn->mArgs[1], &object);
  int isArray = 0;
  ext->IsInstanceOf(ext, object, "Array", &isArray);
  const std::string text = isArray != 0 ? JsonTextOfArray(ext, object) : JsonTextOfObject(ext, object);
  OZM::CJSonFile::SaveText(path, text);  // the outcome is not reported to the script
}
