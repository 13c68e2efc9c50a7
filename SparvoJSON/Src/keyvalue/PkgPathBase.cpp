// Path resolver over a directory configuration.
#include <SparvoJSON/PkgPathBase.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <SparvoJSON/TesselInterface.h>

namespace {
// "0" to "2" for the player slots, "All" for slot 11, "" for any other.
char const* SlotPart(unsigned char slot) {
  // Slots 0 to 2 index the table and slot 11 gives "All". The empty part of any other slot is
  // skipped by MakeFilePath, so the path then has no slot folder.
  static char const* const kDigits[] = {"0", "1", "2"};
  if (slot <= 2) return kDigits[slot];
  return slot == 11 ? "All" : "";
}

// Null becomes an empty component, which MakeFilePath leaves out.
char const* OrEmpty(char const* text) { return text != nullptr ? text : ""; }

// True when Stat succeeds on the path.
bool Exists(char const* path) {
  tStatLite st;
  return CTesselInterface::Stat(path, &st, false);
}
}  // namespace

// Without a given configuration, the global gTamselCfg is used.
CPkgPathBase::CPkgPathBase() : mConfig(&gTamselCfg) {}
CPkgPathBase::CPkgPathBase(tDirConfig* config) : mConfig(config) {}
CPkgPathBase::~CPkgPathBase() {}

void CPkgPathBase::init(tDirConfig* config) { mConfig = config; }

char const* CPkgPathBase::getDeviceType() const { return mConfig != nullptr ? mConfig->deviceName : nullptr; }

// Only devices of kind 1 or 3 add their device name as a path component. Other kinds, and a
// missing configuration, add none.
char const* CPkgPathBase::MkRoot() {
  if (mConfig == nullptr) return nullptr;
  return (mConfig->deviceKind == 1 || mConfig->deviceKind == 3) ? mConfig->deviceName : nullptr;
}

char const* CPkgPathBase::RootOrEmpty() {
  char const* root = MkRoot();
  return root != nullptr ? root : "";
}

// An invalid type asks for the volume itself; any other type needs the volume to list it or
// kPackageTypeAll. An out-of-range volume gives nullptr.
char const* CPkgPathBase::GetVolumeName(tDeviceVolumeId volume, tPackageType const& type) {
  if (mConfig == nullptr || mConfig->volumes == nullptr || volume >= mConfig->numVolumes) return nullptr;
  tVolumeConfig const& v = mConfig->volumes[volume];
  if (type == kPackageTypeInvalid) return v.name;
  for (uint32_t i = 0; v.pkgTypes != nullptr && i < v.numPkgTypes; ++i) {
    if (v.pkgTypes[i] == type || v.pkgTypes[i] == kPackageTypeAll) return v.name;
  }
  return nullptr;
}

// pkgTypes and pkgDirs are parallel arrays, searched up to the shorter of the two counts, and the
// first match wins.
char const* CPkgPathBase::GetDirName(tPackageType const& type) {
  if (mConfig == nullptr || mConfig->pkgTypes == nullptr || mConfig->pkgDirs == nullptr) return nullptr;
  for (uint32_t i = 0; i < mConfig->numPkgTypes && i < mConfig->numPkgDirs; ++i) {
    if (mConfig->pkgTypes[i] == type) return mConfig->pkgDirs[i];
  }
  return nullptr;
}

// kAllVolumes counts the types of the whole configuration; any other volume counts those listed
// for it.
unsigned int CPkgPathBase::GetNumPackageTypes(tDeviceVolumeId volume) {
  if (mConfig == nullptr) return 0;
  if (volume == kAllVolumes) return mConfig->numPkgTypes;
  if (mConfig->volumes == nullptr || volume >= mConfig->numVolumes) return 0;
  return mConfig->volumes[volume].numPkgTypes;
}

tPackageType CPkgPathBase::GetPackageType(unsigned int index, tDeviceVolumeId volume) {
  if (mConfig == nullptr) return kPackageTypeInvalid;
  if (volume == kAllVolumes) {
    if (mConfig->pkgTypes == nullptr || index >= mConfig->numPkgTypes) return kPackageTypeInvalid;
    return mConfig->pkgTypes[index];
  }
  if (mConfig->volumes == nullptr || volume >= mConfig->numVolumes) return kPackageTypeInvalid;
  tVolumeConfig const& v = mConfig->volumes[volume];
  if (v.pkgTypes == nullptr || index >= v.numPkgTypes) return kPackageTypeInvalid;
  return v.pkgTypes[index];
}

unsigned int CPkgPathBase::GetNumUploadDataTypes() { return mConfig != nullptr ? mConfig->numUploadDataTypes : 0; }

tUploadDataType CPkgPathBase::GetUploadDataType(unsigned int index) {
  if (mConfig == nullptr || mConfig->uploadDataTypes == nullptr || index >= mConfig->numUploadDataTypes) {
    return kUploadDataTypeInvalid;
  }
  return mConfig->uploadDataTypes[index];
}

// Same parallel search as GetDirName, over the upload data types and their folders.
char const* CPkgPathBase::UploadDataDirName(tUploadDataType const& type) const {
  if (mConfig == nullptr || mConfig->uploadDataTypes == nullptr || mConfig->uploadDataDirs == nullptr) return nullptr;
  for (uint32_t i = 0; i < mConfig->numUploadDataTypes && i < mConfig->numUploadDataDirs; ++i) {
    if (mConfig->uploadDataTypes[i] == type) return mConfig->uploadDataDirs[i];
  }
  return nullptr;
}

// Joins the char const* arguments up to a null pointer, which callers cast to char const* so the
// list ends correctly. Empty components are skipped, a slash is added after a component that lacks
// one, and the final slash is dropped. For example "vol", "", "apps", "x/" gives "vol/apps/x".
bool CPkgPathBase::MakeFilePath(char* buffer, unsigned int size, ...) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = '\0';
  size_t used = 0;
  bool ok = true;
  va_list args;
  va_start(args, size);
  for (char const* text = va_arg(args, char const*); text != nullptr; text = va_arg(args, char const*)) {
    size_t length = strlen(text);
    if (length == 0) continue;
    // Also when the buffer is already full: a component left out would name another path.
    if (used + length + 1 > size) {
      ok = false;
      break;
    }
    memcpy(buffer + used, text, length + 1);
    used += length;
    // When no room is left the slash is left out, and the next non-empty component then fails the
    // size check.
    if (buffer[used - 1] != '/' && size - used >= 2) {
      buffer[used++] = '/';
      buffer[used] = '\0';
    }
  }
  va_end(args);
  if (!ok) return false;
  if (used > 0 && buffer[used - 1] == '/') buffer[--used] = '\0';
  return true;
}

// Leaves an empty string, so a caller that ignores the result holds no stale path.
bool CPkgPathBase::Fail(char* buffer, int size) const {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return false;
}

// The volume must host the type and the type must have a folder. The path is volume, device root,
// type folder, then sub.
bool CPkgPathBase::GetPackageDir(char* buffer, int size, tPackageType const& type, tDeviceVolumeId volume,
                                 char const* sub) {
  char const* name = GetVolumeName(volume, type);
  char const* folder = GetDirName(type);
  if (buffer == nullptr || size <= 0 || name == nullptr || folder == nullptr) return Fail(buffer, size);
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), folder, OrEmpty(sub),
                      static_cast<char const*>(nullptr));
}

// Traces an unknown volume with "(null)" as the volume text.
char const* CPkgPathBase::UploadVolume(tDeviceVolumeId volume, char const* typeName) {
  char const* name = GetVolumeName(volume, kPackageTypeInvalid);
  if (name == nullptr) {
    CTesselInterface::Trace("PkgPathBase::GetUploadDir failure vol '%s', type %s.\n", "(null)", typeName);
  }
  return name;
}

// The layout is volume, root, type folder, slot folder and sub. Slots other than 0 to 2 and 11
// give no slot folder.
bool CPkgPathBase::GetUploadDir(char* buffer, int size, tPackageType const& type, tDeviceVolumeId volume,
                                unsigned char slot, char const* sub) {
  char const* name = UploadVolume(volume, type.ToString());
  // A type without a folder would otherwise give the bare volume as its upload folder.
  char const* folder = GetDirName(type);
  if (buffer == nullptr || size <= 0 || name == nullptr || folder == nullptr) return Fail(buffer, size);
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), folder, SlotPart(slot),
                      OrEmpty(sub), static_cast<char const*>(nullptr));
}

bool CPkgPathBase::GetUploadDir(char* buffer, int size, tUploadDataType type, tDeviceVolumeId volume,
                                unsigned char slot, char const* sub) {
  char const* name = UploadVolume(volume, type.ToString());
  char const* folder = UploadDataDirName(type);
  if (buffer == nullptr || size <= 0 || name == nullptr || folder == nullptr) return Fail(buffer, size);
  // Slots 10, 11 and 12 use the sub folder as it is, with no slot prefix.
  if (slot == 10 || slot == 11 || slot == 12) {
    return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), folder, OrEmpty(sub),
                        static_cast<char const*>(nullptr));
  }
  char last[256];
  // Other slots prefix the sub name with the slot digit and an underscore: slot 1 and "logs" give
  // "1_logs". The %.253s keeps the text within the 256-byte buffer.
  snprintf(last, sizeof(last), "%c_%.253s", static_cast<char>('0' + slot), OrEmpty(sub));
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), folder, last,
                      static_cast<char const*>(nullptr));
}

// mConfig is non-null here, since GetVolumeName returns nullptr when there is no configuration.
bool CPkgPathBase::GetProfileDir(char* buffer, int size, unsigned char slot, tDeviceVolumeId volume, char const* file) {
  char const* name = GetVolumeName(volume, kPackageTypeInvalid);
  if (buffer == nullptr || size <= 0 || name == nullptr) return Fail(buffer, size);
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), OrEmpty(mConfig->localDataDir),
                      SlotPart(slot), OrEmpty(file), static_cast<char const*>(nullptr));
}

bool CPkgPathBase::GetProfileLogFile(char* buffer, int size, unsigned char slot, tDeviceVolumeId volume) {
  char const* name = GetVolumeName(volume, kPackageTypeInvalid);
  // A slot without a slot folder is refused, so only slots 0 to 2 and 11 get a log file.
  if (buffer == nullptr || size <= 0 || name == nullptr || *SlotPart(slot) == '\0') return Fail(buffer, size);
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), OrEmpty(mConfig->uploadDir),
                      SlotPart(slot), "profile.log", static_cast<char const*>(nullptr));
}

bool CPkgPathBase::GetRootDir(char* buffer, int size, tDeviceVolumeId volume, char const* sub) {
  char const* name = GetVolumeName(volume, kPackageTypeInvalid);
  if (buffer == nullptr || size <= 0 || name == nullptr) return Fail(buffer, size);
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, RootOrEmpty(), OrEmpty(sub),
                      static_cast<char const*>(nullptr));
}

// No device root is added here: volume 0 gives "<name>/Primary", 1 gives "<name>/Secondary" and 2
// gives "<name>/Volume-2".
bool CPkgPathBase::GetVolumeTagName(char* buffer, int size, tDeviceVolumeId volume) {
  char const* name = GetVolumeName(volume, kPackageTypeInvalid);
  if (buffer == nullptr || size <= 0 || name == nullptr) return Fail(buffer, size);
  char tag[32];
  if (volume == 0)
    snprintf(tag, sizeof(tag), "Primary");
  else if (volume == 1)
    snprintf(tag, sizeof(tag), "Secondary");
  else
    snprintf(tag, sizeof(tag), "Volume-%d", static_cast<int>(volume));
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, tag, static_cast<char const*>(nullptr));
}

// Always uses volume 0 and the system type folder, with no device root part.
bool CPkgPathBase::GetFlightRecorderDir(char* buffer, int size) {
  char const* name = GetVolumeName(0, kPackageTypeInvalid);
  char const* folder = GetDirName(kPackageTypeSystem);
  if (buffer == nullptr || size <= 0 || name == nullptr || folder == nullptr) return Fail(buffer, size);
  return MakeFilePath(buffer, static_cast<unsigned int>(size), name, folder, "FR", static_cast<char const*>(nullptr));
}

// A "doom" entry in the root of any volume marks the device as failed, while a volume whose path
// does not fit goes unchecked. Without a configuration the device passes.
bool CPkgPathBase::CheckDeviceIntegrity() {
  if (mConfig == nullptr) return true;
  for (uint32_t volume = 0; volume < mConfig->numVolumes; ++volume) {
    char path[256];
    if (GetRootDir(path, sizeof(path), volume, "doom") && Exists(path)) return false;
  }
  return true;
}

// The package folder must stat with kind kStatKindOther and hold no "doom" entry. A null name or a
// folder that cannot be resolved fails.
bool CPkgPathBase::CheckPackageIntegrity(tPackageType type, char* name, tDeviceVolumeId volume) {
  char folder[256];
  if (name == nullptr || !GetPackageDir(folder, sizeof(folder), type, volume, nullptr)) return false;
  std::string path = std::string(folder) + "/" + name;
  tStatLite st;
  if (!CTesselInterface::Stat(path.c_str(), &st, false) || st.kind != kStatKindOther) return false;
  path += "/doom";
  return !Exists(path.c_str());
}
