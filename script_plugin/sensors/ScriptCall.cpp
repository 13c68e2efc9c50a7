// Listener calls into the script and the object argument of the Add and Remove handlers.
#include "sensors/ScriptCall.h"

void CallScriptMethod(ExtensionInterface* ext, void* object, const char* name, double number) {
  void* value = nullptr;
  ext->NewValue(ext, &value, 0);
  if (value == nullptr) return;
  ext->SetDouble(ext, value, number);
  void* args[1] = {value};
  CallRecord call{name, args, 1, 0};
  ext->CallMethod(ext, object, &call, nullptr);
  ext->ReleaseValue(ext, value);  // one value per event would pile up otherwise
}

void* ObjectArgument(FnInfo* fn) {
  if (fn->mArgCount < 1) return nullptr;
  void* object = nullptr;
  fn->mExtension->GetObject(fn->mExtension, fn->mArgs[0], &object);
  return object;
}
