// Package metadata file.
#include <SparvoJSON/MetaInfFile.h>

#include <SparvoJSON/PkgPathBase.h>
#include <SparvoJSON/TesselInterface.h>
#include "baseutils/Paths.h"

namespace {
// All-ones value that GetOptionalUpload reads as 0.
const unsigned int kMetaInfFileAllOnes = 0xFFFFFFFFu;
// Size of the full path buffers handed to MakeFilePath and GetPackageDir.
const unsigned int kMaxPath = 256;
const unsigned int kMaxAppName = 64;  // "folder/meta.inf" and its terminator
}  // namespace

// The object stays unbound until Open or OpenForApp.
CMetaInfFile::CMetaInfFile() {}

// MakeFilePath joins the two with one slash, so "apps/x" and "apps/x/" both give
// "apps/x/meta.inf".
CMetaInfFile::CMetaInfFile(char const* folder) {
  char path[kMaxPath];
  // A path that does not fit would name another file: stay unbound instead.
  if (folder != nullptr &&
      CPkgPathBase::MakeFilePath(path, sizeof(path), folder, "meta.inf", static_cast<char const*>(nullptr))) {
    Open(path);
  }
}

// The copy takes what CFileIO's copy constructor gives it, but immediate synch is switched off
// whatever the source had.
CMetaInfFile::CMetaInfFile(CMetaInfFile const& other) : CFileIO(other) { SetImmediateSynch(false); }

CMetaInfFile::~CMetaInfFile() {}

// The file is looked up as "<folder>/meta.inf" inside the app package folder of the volume.
// Without a resolver, a default one over the global configuration is used.
bool CMetaInfFile::OpenForApp(tDeviceVolumeId volume, char const* folder, CPkgPathBase* resolver) {
  if (folder == nullptr) return false;
  char relative[kMaxAppName];
  int length = CTesselInterface::SNPrintF(relative, sizeof(relative), "%s%c%s", folder, '/', "meta.inf");
  // A name cut short would open some other file.
  if (length < 0 || static_cast<unsigned int>(length) >= sizeof(relative)) return false;
  CPkgPathBase fallback;
  char path[kMaxPath];
  (resolver != nullptr ? resolver : &fallback)->GetPackageDir(path, sizeof(path), kPackageTypeApp, volume, relative);
  return Open(path);
}

char const* CMetaInfFile::GetMetaVersion() const { return GetStr("MetaVersion"); }
char const* CMetaInfFile::GetDeviceType() const { return GetStr("Device"); }

// DeviceAltPkgID wins whenever the key is present, even with an empty value.
char const* CMetaInfFile::GetPackageId() const {
  if (HasKey("DeviceAltPkgID")) return GetStr("DeviceAltPkgID");
  return GetStr("PackageID");
}

unsigned int CMetaInfFile::GetProductId() const { return GetUInt("ProductID"); }
char const* CMetaInfFile::GetPackageVersion() const { return GetStr("Version"); }
char const* CMetaInfFile::GetPackageName() const { return GetStr("Name"); }
char const* CMetaInfFile::GetShortName() const { return GetStr("ShortName"); }
char const* CMetaInfFile::GetBinFile() const { return GetStr("BinFile"); }
char const* CMetaInfFile::GetPartNumber() const { return GetStr("PartNumber"); }

// A missing Type gives kPackageTypeInvalid, and any other text is converted by tPackageType.
tPackageType CMetaInfFile::GetPackageType() const {
  char const* type = GetStr("Type");
  return type != nullptr ? tPackageType(type) : kPackageTypeInvalid;
}

char const* CMetaInfFile::GetPublisher() const { return GetStr("Publisher"); }
char const* CMetaInfFile::GetDeveloper() const { return GetStr("Developer"); }
char const* CMetaInfFile::GetIcon() const { return GetStr("Icon"); }
bool CMetaInfFile::IsHidden() const { return GetUInt("Hidden") != 0; }
unsigned int CMetaInfFile::GetDependencies(char**& items) const { return GetStrList("Depends", items); }
// The caller frees items with CTesselInterface::Free, as ProfileHasAccess does.
unsigned int CMetaInfFile::GetProfileAccess(unsigned int*& items) const { return GetUIntList("ProfileAccess", items); }

// No list, or an empty one, grants every slot. Otherwise only the low byte of each item is
// compared, so an item 0x102 grants slot 2. The list is freed before returning.
bool CMetaInfFile::ProfileHasAccess(unsigned char slot) const {
  unsigned int* items = nullptr;
  unsigned int count = GetProfileAccess(items);
  if (count == 0) return true;
  bool granted = false;
  for (unsigned int i = 0; i < count && !granted; ++i) granted = (items[i] & 0xFFu) == slot;
  CTesselInterface::Free(items);
  return granted;
}

unsigned int CMetaInfFile::GetPersistentData(char**& items) const { return GetStrList("PersistentData", items); }
unsigned int CMetaInfFile::GetSize() const { return GetUInt("Size"); }
unsigned int CMetaInfFile::GetDeviceAccess() const { return GetUInt("DeviceAccess"); }
char const* CMetaInfFile::GetPathToUploadContent() const { return GetStr("PathToUploadContent"); }
char const* CMetaInfFile::GetPathToUploadContentList() const { return GetStr("PathToUploadContentList"); }

// An all-ones number reads as 0, so OptionalUpload=0xFFFFFFFF gives 0.
unsigned int CMetaInfFile::GetOptionalUpload() const {
  unsigned int n = GetUInt("OptionalUpload");
  return n == kMetaInfFileAllOnes ? 0 : n;
}

// A valid file needs a Type other than invalid or all, one of the two id keys, and a Version key.
// Only the presence of the keys is checked, not their values.
bool CMetaInfFile::IsValid() const {
  tPackageType type = GetPackageType();
  if (type == kPackageTypeInvalid || type == kPackageTypeAll) return false;
  if (!HasKey("DeviceAltPkgID") && !HasKey("PackageID")) return false;
  return HasKey("Version");
}

// Quoted values are traced inside quotes; list and plain values are traced as stored.
void CMetaInfFile::DumpDebug() const {
  CTesselInterface::Trace("*** MetaInfFile ***");
  for (uint32_t i = 0; i < mCount; ++i) {
    char const* value = mEntries[i].value != nullptr ? mEntries[i].value : "";
    if (mEntries[i].quoted != 0)
      CTesselInterface::Trace("%s=\"%s\"", mEntries[i].key, value);
    else
      CTesselInterface::Trace("%s=%s", mEntries[i].key, value);
  }
}

bool CMetaInfFile::SetMetaVersion(char const* text) { return SetStr("MetaVersion", text); }
bool CMetaInfFile::SetDeviceType(char const* text) { return SetStr("Device", text); }
// The id names the package's data folders: one plain folder name, or none at all.
bool CMetaInfFile::SetPackageId(char const* text) {
  // An empty id is accepted and stored as it is.
  if (text == nullptr || (*text != '\0' && !SparvoInternal::IsPlainName(text))) return false;
  return SetStr("PackageID", text);
}
bool CMetaInfFile::SetProductId(unsigned int n) { return SetUInt("ProductID", n); }
bool CMetaInfFile::SetPackageVersion(char const* text) { return SetStr("Version", text); }
bool CMetaInfFile::SetPackageName(char const* text) { return SetStr("Name", text); }
bool CMetaInfFile::SetShortName(char const* text) { return SetStr("ShortName", text); }
bool CMetaInfFile::SetBinFile(char const* text) { return SetStr("BinFile", text); }
bool CMetaInfFile::SetPartNumber(char const* text) { return SetStr("PartNumber", text); }

// Refuses the same two types that IsValid rejects, so a file written here keeps a usable type.
bool CMetaInfFile::SetPackageType(tPackageType const& type) {
  if (type == kPackageTypeInvalid || type == kPackageTypeAll) {
    CTesselInterface::Trace("meta.inf files cannot have package types of invalid or all!");
    return false;
  }
  return SetStr("Type", type.ToString());
}

bool CMetaInfFile::SetPublisher(char const* text) { return SetStr("Publisher", text); }
bool CMetaInfFile::SetDeveloper(char const* text) { return SetStr("Developer", text); }
bool CMetaInfFile::SetIcon(char const* text) { return SetStr("Icon", text); }
// Stored as 1 or 0; IsHidden reads any nonzero number as hidden.
bool CMetaInfFile::SetHidden(bool hidden) { return SetUInt("Hidden", hidden ? 1u : 0u); }
bool CMetaInfFile::SetDependencies(char const** items, unsigned int count) {
  return SetStrList("Depends", items, count);
}

bool CMetaInfFile::SetProfileAccess(unsigned int const* items, unsigned int count) {
  return SetUIntList("ProfileAccess", items, count);
}

bool CMetaInfFile::SetPersistentData(char const** items, unsigned int count) {
  return SetStrList("PersistentData", items, count);
}

bool CMetaInfFile::SetSize(unsigned int n) { return SetUInt("Size", n); }
bool CMetaInfFile::SetDeviceAccess(unsigned int n) { return SetUInt("DeviceAccess", n); }
bool CMetaInfFile::SetPathToUploadContent(char const* text) { return SetStr("PathToUploadContent", text); }
bool CMetaInfFile::SetPathToUploadContentList(char const* text) { return SetStr("PathToUploadContentList", text); }
bool CMetaInfFile::SetOptionalUpload(unsigned int n) { return SetUInt("OptionalUpload", n); }
