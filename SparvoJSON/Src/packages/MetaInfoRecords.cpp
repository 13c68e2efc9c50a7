// Package metadata records: lifetime, deferred write and the typed keys.
#include <SparvoJSON/MetaInfo.h>

#include <new>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfFile.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "baseutils/LibraryDebug.h"
#include "baseutils/Paths.h"
#include "packages/MetaInfoRecord.h"

namespace OZM {

using SparvoInternal::Fits32;
using SparvoInternal::TextOrEmpty;

namespace {
// Debug module for the destructor's report of a lost write.
const unsigned short kMetaInfoDebugModule = 641;

CMetaInfFile* NewFile(Glib::ustring const& folder) {
  // The nothrow new turns an allocation failure into null, which is reported through Assert and
  // returned. Every reader of the file checks for null.
  CMetaInfFile* file = new (std::nothrow) CMetaInfFile(folder.c_str());
  BaseUtils::Instance()->Assert(file != nullptr, "SparvoJSON/Src/MetaInfo", __LINE__, "metaFile cannot be newed");
  return file;
}
}  // namespace

// --- Lifetime ---

CMetaInfo::CMetaInfo(Glib::ustring const& folder) : mRecord(new (std::nothrow) Record{nullptr, false, folder}) {
  // With a null record the object has no file. Getters then give their empty values, and setters
  // other than SetProfileAccess return false.
  if (mRecord != nullptr) mRecord->file = NewFile(folder);
}

CMetaInfo::CMetaInfo(CMetaInfo const& other) : mRecord(nullptr) {
  if (other.mRecord == nullptr) return;
  // The copy builds its own file object from the same folder instead of sharing the other's, so
  // each destructor deletes only its own. The changed flag is carried over.
  mRecord = new (std::nothrow) Record{nullptr, other.mRecord->changed, other.mRecord->folder};
  if (mRecord != nullptr) mRecord->file = NewFile(mRecord->folder);
}

CMetaInfo& CMetaInfo::operator=(CMetaInfo const& other) {
  // Self-assignment, or a missing record on either side, leaves this object unchanged.
  if (this == &other || mRecord == nullptr || other.mRecord == nullptr) return *this;
  // The old file object is deleted without a Write call.
  delete mRecord->file;
  mRecord->folder = other.mRecord->folder;
  mRecord->changed = other.mRecord->changed;
  mRecord->file = NewFile(mRecord->folder);
  return *this;
}

CMetaInfo::~CMetaInfo() {
  if (mRecord == nullptr) return;
  CMetaInfFile* file = mRecord->file;
  // The try keeps any exception from the write inside the destructor. The file and record are
  // deleted after it either way.
  try {
    // Nobody is left to hear a failed write, so it is at least reported.
    if (mRecord->changed && file != nullptr && !file->Write()) {
      Plovix::Tessel::CDebugMPI debug(kMetaInfoDebugModule);
      debug.DebugOut(Plovix::Tessel::kDbgLvlCritical,
                     "OZM::CMetaInfo: meta.inf in %s could not be written; its changes are lost\n",
                     mRecord->folder.c_str());
    }
  } catch (...) {
    // A destructor must not throw; out of memory here only loses what the write would have saved.
  }
  delete file;
  delete mRecord;
}

bool CMetaInfo::Save() {
  CMetaInfFile* file = File();
  if (file == nullptr) return false;
  // A failed write stays pending, so that destruction tries once more.
  bool written = file->Write();
  // A successful write clears the flag, so destruction then writes nothing more.
  mRecord->changed = !written;
  return written;
}

bool CMetaInfo::IsValid() const {
  CMetaInfFile const* file = File();
  return file != nullptr && file->IsValid();
}

// Both return null when the record or its file is missing. Touch marks the record changed before
// any set is tried, so a setter the file then refuses still leads to a write at destruction.
CMetaInfFile* CMetaInfo::File() const { return mRecord != nullptr ? mRecord->file : nullptr; }

CMetaInfFile* CMetaInfo::Touch() {
  if (mRecord == nullptr) return nullptr;
  mRecord->changed = true;
  return mRecord->file;
}

// --- Typed getters ---

Glib::ustring CMetaInfo::GetPackageId() const { return File() ? TextOrEmpty(File()->GetPackageId()) : ""; }
// Each named getter reads one tag through GetTagString. No file, or a null text from the file,
// gives "".
Glib::ustring CMetaInfo::GetPackageVersion() const { return GetTagString("Version"); }
Glib::ustring CMetaInfo::GetDeviceType() const { return GetTagString("Device"); }
Glib::ustring CMetaInfo::GetPackageName() const { return GetTagString("Name"); }
Glib::ustring CMetaInfo::GetShortName() const { return GetTagString("ShortName"); }
Glib::ustring CMetaInfo::GetPublisher() const { return GetTagString("Publisher"); }
Glib::ustring CMetaInfo::GetDeveloper() const { return GetTagString("Developer"); }
Glib::ustring CMetaInfo::GetPartNumber() const { return GetTagString("PartNumber"); }
Glib::ustring CMetaInfo::GetIcon() const { return GetTagString("Icon"); }
Glib::ustring CMetaInfo::GetCurricType() const { return GetTagString("CurriculumType"); }
// The module lies inside the package's folder: a name that climbs out of it, starts at the
// root or splits a search path reads as no module at all.
Glib::ustring CMetaInfo::GetAppSo() const {
  const Glib::ustring module = GetTagString("AppSo");
  if (module.empty() || SparvoInternal::IsPlainRelativePath(module, false)) return module;
  debug_mpi.DebugOut(Plovix::Tessel::kDbgLvlCritical, "OZM::CMetaInfo::GetAppSo: module \"%s\" refused\n",
                     module.c_str());
  return Glib::ustring();
}
Glib::ustring CMetaInfo::GetLargeIcon() const { return GetTagString("LargeIcon"); }
Glib::ustring CMetaInfo::GetPreviewImage() const { return GetTagString("PreviewImage"); }
Glib::ustring CMetaInfo::GetPathToUploadContent() const { return GetTagString("PathToUploadContent"); }

// Without a file the type is kPackageTypeInvalid.
tPackageType CMetaInfo::GetPackageType() const { return File() ? File()->GetPackageType() : kPackageTypeInvalid; }

// Number tags read as 0 when there is no file.
unsigned long CMetaInfo::GetProductId() const { return GetTagInt("ProductID"); }
unsigned long CMetaInfo::GetMDLType() const { return GetTagInt("MDLType"); }
unsigned long CMetaInfo::GetDeviceAccess() const { return GetTagInt("DeviceAccess"); }
// Any nonzero "Hidden" value counts as hidden, and SetHidden stores 1 or 0.
bool CMetaInfo::IsHidden() const { return GetTagInt("Hidden") != 0; }

// Without a file, 0 is returned and items is not touched.
unsigned long CMetaInfo::GetDependencies(char**& items) const { return File() ? File()->GetDependencies(items) : 0; }

// --- Typed setters ---

bool CMetaInfo::SetProductId(unsigned long id) { return SetTagInt("ProductID", id); }
bool CMetaInfo::SetPackageVersion(Glib::ustring const& version) { return SetTagString("Version", version); }
bool CMetaInfo::SetDeviceType(Glib::ustring const& device) { return SetTagString("Device", device); }
bool CMetaInfo::SetPackageName(Glib::ustring const& name) { return SetTagString("Name", name); }
// The id names the package's data folders: one plain folder name, or none at all.
bool CMetaInfo::SetPackageId(Glib::ustring const& id) {
  // An empty id is stored; any other id must be a plain name. A refused id never reaches
  // SetTagString, so the record is not marked changed.
  return (id.empty() || SparvoInternal::IsPlainName(id)) && SetTagString("PackageID", id);
}
bool CMetaInfo::SetShortName(Glib::ustring const& name) { return SetTagString("ShortName", name); }
bool CMetaInfo::SetPublisher(Glib::ustring const& publisher) { return SetTagString("Publisher", publisher); }
bool CMetaInfo::SetDeveloper(Glib::ustring const& developer) { return SetTagString("Developer", developer); }
bool CMetaInfo::SetPartNumber(Glib::ustring const& part) { return SetTagString("PartNumber", part); }
bool CMetaInfo::SetIcon(Glib::ustring const& icon) { return SetTagString("Icon", icon); }
bool CMetaInfo::SetHidden(bool hidden) { return SetTagInt("Hidden", hidden ? 1u : 0u); }
bool CMetaInfo::SetPreviewImage(Glib::ustring const& image) { return SetTagString("PreviewImage", image); }
bool CMetaInfo::SetPathToUploadContent(Glib::ustring path) { return SetTagString("PathToUploadContent", path); }
// SetTagInt refuses values wider than 32 bits, such as 0x100000000, after Touch has already marked
// the record.
bool CMetaInfo::SetMDLType(unsigned long type) { return SetTagInt("MDLType", type); }

bool CMetaInfo::SetPackageType(tPackageType const& type) {
  // The type goes to the file's own setter, not through a named tag.
  CMetaInfFile* file = Touch();
  return file != nullptr && file->SetPackageType(type);
}

}  // namespace OZM
