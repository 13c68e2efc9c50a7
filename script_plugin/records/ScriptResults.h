// Small helpers the record classes (metadata, profiles, activities, milestones, downloadable
// content) share: storing a call's result and reading integer arguments.
#pragma once
#include <glibmm/ustring.h>
#include <vector>

#include "PluginInterface.h"

namespace records {

inline void StoreBool(FnInfo* fn, bool truth) { fn->mExtension->SetBool(fn->mExtension, fn->mResult, truth ? 1 : 0); }
inline void StoreInt(FnInfo* fn, int number) { fn->mExtension->SetInt(fn->mExtension, fn->mResult, number); }
inline void StoreString(FnInfo* fn, const Glib::ustring& text) {
  fn->mExtension->SetString(fn->mExtension, fn->mResult, text.c_str());
}
inline void StoreBadArgument(FnInfo* fn) {
  fn->mExtension->SetSpecial(fn->mExtension, fn->mResult, kExtSpecialBadArgument);
}
inline const char* TrueFalse(bool truth) { return truth ? "true" : "false"; }

// Argument `index` read with GetInt over `fallback` (kept when the player cannot convert).
inline int IntArg(FnInfo* fn, int index, int fallback = 0) {
  int number = fallback;
  fn->mExtension->GetInt(fn->mExtension, fn->mArgs[index], &number);
  return number;
}

// Argument `index` as text (freed through the player at once); "" when the player gives none.
Glib::ustring TextArg(FnInfo* fn, int index);

// An "Array" of the texts as the call's result.
void StoreStringArray(FnInfo* fn, const std::vector<Glib::ustring>& texts);

}  // namespace records
