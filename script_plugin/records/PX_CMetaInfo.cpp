// PX.CMetaInfo: each script method is one call of the package's metadata object. Getters and
// Save trace their name on entry; setters trace their argument and result after the call and,
// without an argument, store the bad-argument value and change nothing.
#include "records/PX_CMetaInfo.h"

#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/PackageType.h>
#include "entry/PluginDebug.h"
#include "records/ScriptResults.h"

using records::StoreBadArgument;
using records::TrueFalse;

namespace {
// The library's metadata object behind the script object, or null once the destructor has cleared
// the native instance. Every method below reads through here, so each one copes with null.
OZM::CMetaInfo* InfoOf(FnInfo* fn) {
  PX_CMetaInfo* self = static_cast<PX_CMetaInfo*>(fn->mNativeInstance);
  return self != nullptr ? self->Info() : nullptr;
}

// The shared entry trace of the getters and Save; setters trace only after the call, with their
// argument and result.
void TraceEntry(const char* method) { debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::%s\n", method); }

// A text getter: the text, or the bad-argument value on an object without metadata.
template <typename Getter>
void GetText(FnInfo* fn, const char* method, Getter get) {
  // The trace comes before the instance check, so it appears even when the call then answers the
  // bad-argument value.
  TraceEntry(method);
  OZM::CMetaInfo* info = InfoOf(fn);
  if (info == nullptr) return StoreBadArgument(fn);
  // Get is the per-method lambda; its text goes to the script unchanged.
  records::StoreString(fn, get(*info));
}

// A text setter over the first argument.
template <typename Setter>
void SetText(FnInfo* fn, const char* method, Setter set) {
  OZM::CMetaInfo* info = InfoOf(fn);
  // One combined check: a missing argument and a missing instance give the same bad-argument
  // value, and neither reaches the library or the trace.
  if (fn->mArgCount < 1 || info == nullptr) return StoreBadArgument(fn);
  const Glib::ustring text = records::TextArg(fn, 0);
  // Set is the per-method lambda. Its boolean is stored for the script and also appears in the
  // trace as true or false.
  const bool ok = set(*info, text);
  records::StoreBool(fn, ok);
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::%s( %s ) : %s\n", method, text.c_str(), TrueFalse(ok));
}

// The tag name of the two tag queries: the first argument, "null" without one.
Glib::ustring TagName(FnInfo* fn) { return fn->mArgCount < 1 ? Glib::ustring("null") : records::TextArg(fn, 0); }
}  // namespace

PX_CMetaInfo::PX_CMetaInfo(const Glib::ustring& folder) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::PX_CMetaInfo \n");
  // The folder comes from Constructor, "null" included, and is handed to the library as it is;
  // Constructor always makes an instance, even for that name.
  mMetaInfo = new OZM::CMetaInfo(folder);
}

PX_CMetaInfo::~PX_CMetaInfo() {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::~PX_CMetaInfo \n");
  delete mMetaInfo;  // writes what changed since the last Save
  mMetaInfo = nullptr;
}

void PX_CMetaInfo::Constructor(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::Constructor in MetaInfoPlugin \n");
  // The folder is read once here; IsValid later reports whether the library could use it.
  const Glib::ustring folder = fn->mArgCount >= 1 ? records::TextArg(fn, 0) : Glib::ustring("null");
  fn->mNativeInstance = new PX_CMetaInfo(folder);
}

void PX_CMetaInfo::Destructor(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::Destructor in MetaInfoPlugin \n");
  // Cleared so that a method reached after destruction sees no metadata object instead of a freed
  // one.
  delete static_cast<PX_CMetaInfo*>(fn->mNativeInstance);
  fn->mNativeInstance = nullptr;
}

void PX_CMetaInfo::IsValid(FnInfo* fn) {
  TraceEntry("IsValid");
  OZM::CMetaInfo* info = InfoOf(fn);
  // False both when the object is gone and when the library reports the metadata invalid.
  records::StoreBool(fn, info != nullptr && info->IsValid());
}

void PX_CMetaInfo::IsHidden(FnInfo* fn) {
  TraceEntry("IsHidden");
  OZM::CMetaInfo* info = InfoOf(fn);
  // The opposite default from IsValid: an object without metadata reports hidden.
  records::StoreBool(fn, info == nullptr || info->IsHidden());
}

void PX_CMetaInfo::SetHidden(FnInfo* fn) {
  OZM::CMetaInfo* info = InfoOf(fn);
  if (fn->mArgCount < 1 || info == nullptr) return StoreBadArgument(fn);
  // Starts at 0 so the flag has a defined value before GetBool fills it from the first argument.
  int flag = 0;
  fn->mExtension->GetBool(fn->mExtension, fn->mArgs[0], &flag);
  // Any nonzero flag counts as hidden; the trace shows the flag as true or false next to the
  // result.
  const bool ok = info->SetHidden(flag != 0);
  records::StoreBool(fn, ok);
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::SetHidden( %s ) : %s\n", TrueFalse(flag != 0), TrueFalse(ok));
}

void PX_CMetaInfo::GetProductId(FnInfo* fn) {
  TraceEntry("GetProductId");
  OZM::CMetaInfo* info = InfoOf(fn);
  if (info == nullptr) return StoreBadArgument(fn);
  // The library's unsigned id is cast to int for the script, so ids above the int range come out
  // negative.
  records::StoreInt(fn, static_cast<int>(info->GetProductId()));
}

void PX_CMetaInfo::SetProductId(FnInfo* fn) {
  OZM::CMetaInfo* info = InfoOf(fn);
  if (fn->mArgCount < 1 || info == nullptr) return StoreBadArgument(fn);
  const int id = records::IntArg(fn, 0);
  // The detour through unsigned int keeps 32 bits without sign extension: -1 reaches the library
  // as 4294967295.
  const bool ok = info->SetProductId(static_cast<unsigned long>(static_cast<unsigned int>(id)));
  records::StoreBool(fn, ok);
  debugMPI_.DebugOut(kPluginTrace, "PX_CMetaInfo::SetProductId( %d ) : %s\n", id, TrueFalse(ok));
}

void PX_CMetaInfo::GetPackageVersion(FnInfo* fn) {
  GetText(fn, "GetPackageVersion", [](OZM::CMetaInfo& m) { return m.GetPackageVersion(); });
}
void PX_CMetaInfo::GetDeviceType(FnInfo* fn) {
  GetText(fn, "GetDeviceType", [](OZM::CMetaInfo& m) { return m.GetDeviceType(); });
}
void PX_CMetaInfo::GetPackageName(FnInfo* fn) {
  GetText(fn, "GetPackageName", [](OZM::CMetaInfo& m) { return m.GetPackageName(); });
}
void PX_CMetaInfo::SetPackageName(FnInfo* fn) {
  SetText(fn, "SetPackageName", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetPackageName(t); });
}
void PX_CMetaInfo::GetPackageId(FnInfo* fn) {
  GetText(fn, "GetPackageId", [](OZM::CMetaInfo& m) { return m.GetPackageId(); });
}
void PX_CMetaInfo::SetPackageId(FnInfo* fn) {
  SetText(fn, "SetPackageId", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetPackageId(t); });
}
void PX_CMetaInfo::GetShortName(FnInfo* fn) {
  GetText(fn, "GetShortName", [](OZM::CMetaInfo& m) { return m.GetShortName(); });
}
void PX_CMetaInfo::SetShortName(FnInfo* fn) {
  SetText(fn, "SetShortName", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetShortName(t); });
}
void PX_CMetaInfo::GetPackageType(FnInfo* fn) {
  // The package type object turns itself into text through ToString, and that text is wrapped for
  // the script.
  GetText(fn, "GetPackageType", [](OZM::CMetaInfo& m) { return Glib::ustring(m.GetPackageType().ToString()); });
}
// The type keeps at most its first 15 characters; "" and "*" are refused by the callee.
void PX_CMetaInfo::SetPackageType(FnInfo* fn) {
  SetText(fn, "SetPackageType",
          [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetPackageType(tPackageType(t.c_str())); });
}
void PX_CMetaInfo::GetPublisher(FnInfo* fn) {
  GetText(fn, "GetPublisher", [](OZM::CMetaInfo& m) { return m.GetPublisher(); });
}
void PX_CMetaInfo::GetDeveloper(FnInfo* fn) {
  GetText(fn, "GetDeveloper", [](OZM::CMetaInfo& m) { return m.GetDeveloper(); });
}
void PX_CMetaInfo::SetDeveloper(FnInfo* fn) {
  SetText(fn, "SetDeveloper", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetDeveloper(t); });
}
void PX_CMetaInfo::GetPartNumber(FnInfo* fn) {
  GetText(fn, "GetPartNumber", [](OZM::CMetaInfo& m) { return m.GetPartNumber(); });
}
void PX_CMetaInfo::SetPartNumber(FnInfo* fn) {
  SetText(fn, "SetPartNumber", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetPartNumber(t); });
}
void PX_CMetaInfo::GetIcon(FnInfo* fn) {
  GetText(fn, "GetIcon", [](OZM::CMetaInfo& m) { return m.GetIcon(); });
}
void PX_CMetaInfo::SetIcon(FnInfo* fn) {
  SetText(fn, "SetIcon", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetIcon(t); });
}
void PX_CMetaInfo::GetPreviewImage(FnInfo* fn) {
  GetText(fn, "GetPreviewImage", [](OZM::CMetaInfo& m) { return m.GetPreviewImage(); });
}
void PX_CMetaInfo::SetPreviewImage(FnInfo* fn) {
  SetText(fn, "SetPreviewImage", [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetPreviewImage(t); });
}
void PX_CMetaInfo::GetLargeIcon(FnInfo* fn) {
  GetText(fn, "GetLargeIcon", [](OZM::CMetaInfo& m) { return m.GetLargeIcon(); });
}
void PX_CMetaInfo::GetAppSo(FnInfo* fn) {
  GetText(fn, "GetAppSo", [](OZM::CMetaInfo& m) { return m.GetAppSo(); });
}

void PX_CMetaInfo::GetTagInt(FnInfo* fn) {
  TraceEntry("GetTagInt");
  OZM::CMetaInfo* info = InfoOf(fn);
  if (info == nullptr) return StoreBadArgument(fn);
  // TagName supplies "null" when no tag name is given, so the library is still asked and its
  // answer is stored.
  records::StoreInt(fn, static_cast<int>(info->GetTagInt(TagName(fn))));
}

void PX_CMetaInfo::GetTagString(FnInfo* fn) {
  TraceEntry("GetTagString");
  OZM::CMetaInfo* info = InfoOf(fn);
  if (info == nullptr) return StoreBadArgument(fn);
  // Same tag-name rule as GetTagInt, with the library's text stored instead of a number.
  records::StoreString(fn, info->GetTagString(TagName(fn)));
}

void PX_CMetaInfo::GetPathToUploadContent(FnInfo* fn) {
  GetText(fn, "GetPathToUploadContent", [](OZM::CMetaInfo& m) { return m.GetPathToUploadContent(); });
}
void PX_CMetaInfo::SetPathToUploadContent(FnInfo* fn) {
  SetText(fn, "SetPathToUploadContent",
          [](OZM::CMetaInfo& m, const Glib::ustring& t) { return m.SetPathToUploadContent(t); });
}

void PX_CMetaInfo::Save(FnInfo* fn) {
  TraceEntry("Save");
  OZM::CMetaInfo* info = InfoOf(fn);
  // False without a metadata object; otherwise the library's own result for writing the file.
  records::StoreBool(fn, info != nullptr && info->Save());
}
