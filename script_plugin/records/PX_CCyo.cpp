// PX.CCyo. An instance made without a name has no activity: its readers answer the
// bad-argument value (status 2 for GetStatus), and IsLoaded and size answer false and 0
// rather than reaching for an activity that is not there.
#include "records/PX_CCyo.h"

#include <SparvoJSON/Cyo.h>
#include "entry/PluginDebug.h"
#include "records/ScriptResults.h"
#include "values/ScriptText.h"

using records::StoreBadArgument;

namespace {
// The script object's native instance, or null when the constructor got no name or the destructor
// has already run; every method below goes through here before touching the activity.
OZM::CCyo* ActivityOf(FnInfo* fn) {
  PX_CCyo* self = static_cast<PX_CCyo*>(fn->mNativeInstance);
  return self != nullptr ? self->Activity() : nullptr;
}

// The first argument as an item index. The detour through unsigned keeps it to 32 bits without
// sign extension: -1 becomes 4294967295 even where unsigned long is 64 bits wide.
unsigned long IndexArg(FnInfo* fn) { return static_cast<unsigned long>(static_cast<unsigned>(records::IntArg(fn, 0))); }

// GetValue and GetAudio: the item's text, or the bad-argument value with the error trace.
template <typename Read>
void ReadItemText(FnInfo* fn, const char* method, Read read) {
  // The argument count is checked before the instance, so a call with no index answers the
  // bad-argument value without the error trace.
  if (fn->mArgCount < 1) return StoreBadArgument(fn);
  OZM::CCyo* cyo = ActivityOf(fn);
  if (cyo == nullptr) {
    debugMPI_.DebugOut(kPluginError, "PX_CCyo::%s(): ERROR! Could not retrieve the instance data\n", method);
    return StoreBadArgument(fn);
  }
  // Read supplies the per-method call on the activity; the text is stored first and then traced,
  // so the trace shows what the script received.
  const Glib::ustring text = read(*cyo, IndexArg(fn));
  records::StoreString(fn, text);
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::%s(): %s\n", method, text.c_str());
}
}  // namespace

PX_CCyo::PX_CCyo(const Glib::ustring& name) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::PX_CCyo \n");
  mCyo = new OZM::CCyo(name);
}

PX_CCyo::~PX_CCyo() {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::~PX_CCyo \n");
  delete mCyo;
  mCyo = nullptr;
}

void PX_CCyo::Constructor(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::Constructor in CYOPlugin \n");
  // Cleared first so that a call without a name leaves no instance; ActivityOf then answers null
  // for every later method.
  fn->mNativeInstance = nullptr;
  if (fn->mArgCount < 1) return;
  ScriptText name(fn->mExtension, fn->mArgs[0]);
  // A name that ScriptText gives back as null becomes the empty name, which still makes an
  // activity.
  fn->mNativeInstance = new PX_CCyo(name.get() != nullptr ? name.get() : "");
}

void PX_CCyo::Destructor(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::Destructor in CYOPlugin \n");
  delete static_cast<PX_CCyo*>(fn->mNativeInstance);
  // Cleared so that a method reached after destruction finds no instance rather than a freed one.
  fn->mNativeInstance = nullptr;
}

void PX_CCyo::__resolve(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::__resolve\n");
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"kCYO_NOT_COMPLETED", 0}, {"kCYO_COMPLETED", 1}, {"kCYO_Invalid", 2}};
  // With no argument the name is "null", which matches none of the three entries, so the call ends
  // in the bad-argument value.
  const Glib::ustring name = fn->mArgCount >= 1 ? records::TextArg(fn, 0) : Glib::ustring("null");
  for (const auto& entry : kNames) {
    if (name == entry.name) return records::StoreInt(fn, entry.value);
  }
  StoreBadArgument(fn);
}

void PX_CCyo::IsLoaded(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::IsLoaded\n");
  OZM::CCyo* cyo = ActivityOf(fn);
  records::StoreBool(fn, cyo != nullptr && cyo->IsLoaded());
}

void PX_CCyo::size(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::size\n");
  OZM::CCyo* cyo = ActivityOf(fn);
  records::StoreInt(fn, cyo != nullptr ? static_cast<int>(cyo->size()) : 0);
}

void PX_CCyo::SetStatus(FnInfo* fn) {
  if (fn->mArgCount < 2) return StoreBadArgument(fn);
  OZM::CCyo* cyo = ActivityOf(fn);
  // Without an activity nothing is stored at all, unlike the argument-count check above.
  if (cyo == nullptr) return;
  // The third argument is the fallback IntArg uses, so a status that cannot be converted asks the
  // activity for the invalid status.
  const int status = records::IntArg(fn, 1, OZM::kCyoStatusInvalid);
  records::StoreBool(fn, cyo->SetStatus(IndexArg(fn), static_cast<OZM::tCyoStatus>(status)));
}

void PX_CCyo::GetStatus(FnInfo* fn) {
  if (fn->mArgCount < 1) return StoreBadArgument(fn);
  OZM::CCyo* cyo = ActivityOf(fn);
  // A missing activity answers the invalid status rather than the bad-argument value, so it
  // compares equal to the resolved kCYO_Invalid, which is 2.
  const int status =
      cyo != nullptr ? static_cast<int>(cyo->GetStatus(IndexArg(fn))) : static_cast<int>(OZM::kCyoStatusInvalid);
  records::StoreInt(fn, status);
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::GetStatus(): %d\n", status);
}

void PX_CCyo::GetValue(FnInfo* fn) {
  ReadItemText(fn, "GetValue", [](OZM::CCyo& cyo, unsigned long i) { return cyo.GetValue(i); });
}

void PX_CCyo::GetAudio(FnInfo* fn) {
  ReadItemText(fn, "GetAudio", [](OZM::CCyo& cyo, unsigned long i) { return cyo.GetAudio(i); });
}

void PX_CCyo::GetCompletionParameters(FnInfo* fn) {
  OZM::CCyo* cyo = ActivityOf(fn);
  // The method takes no argument, so the missing instance is the only check.
  if (cyo == nullptr) {
    debugMPI_.DebugOut(kPluginError,
                       "PX_CCyo::GetCompletionParameters(): ERROR! Could not retrieve the instance data\n");
    return StoreBadArgument(fn);
  }
  const int parameters = static_cast<int>(cyo->GetCompletionParameters());
  records::StoreInt(fn, parameters);
  debugMPI_.DebugOut(kPluginTrace, "PX_CCyo::GetCompletionParameters(): %d\n", parameters);
}
