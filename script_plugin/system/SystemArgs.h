// Small helpers the system classes' handlers share: optional arguments and results.
#pragma once
#include "PluginInterface.h"

namespace systemargs {

// Argument `index` as an integer when the call has it; `value` keeps its initial value otherwise.
inline bool IntArg(FnInfo* fn, int index, int& value) {
  if (fn->mArgCount <= index) return false;
  fn->mExtension->GetInt(fn->mExtension, fn->mArgs[index], &value);
  return true;
}

inline bool BoolArg(FnInfo* fn, int index, int& value) {
  if (fn->mArgCount <= index) return false;
  fn->mExtension->GetBool(fn->mExtension, fn->mArgs[index], &value);
  return true;
}

inline void SetBadArgument(FnInfo* fn) {
  fn->mExtension->SetSpecial(fn->mExtension, fn->mResult, kExtSpecialBadArgument);
}
inline void SetBool(FnInfo* fn, bool truth) { fn->mExtension->SetBool(fn->mExtension, fn->mResult, truth ? 1 : 0); }
inline void SetInt(FnInfo* fn, int number) { fn->mExtension->SetInt(fn->mExtension, fn->mResult, number); }
inline void SetString(FnInfo* fn, const char* text) { fn->mExtension->SetString(fn->mExtension, fn->mResult, text); }
inline const char* TrueFalse(bool truth) { return truth ? "true" : "false"; }

}  // namespace systemargs
