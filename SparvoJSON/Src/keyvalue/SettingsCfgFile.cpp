// Device settings file.
#include <SparvoJSON/SettingsCfgFile.h>

#include <SparvoJSON/PkgPathBase.h>
#include <SparvoJSON/TesselInterface.h>

namespace {
// Capacity of the path buffer handed to GetPackageDir.
const int kSettingsCfgFileMaxPath = 256;
}

CSettingsCfgFile::CSettingsCfgFile() {}

CSettingsCfgFile::CSettingsCfgFile(tDeviceVolumeId volume, CPkgPathBase* resolver) {
  // Resolver used when the caller supplies none; it is destroyed when the constructor returns.
  CPkgPathBase fallback;
  char path[kSettingsCfgFileMaxPath];
  (resolver != nullptr ? resolver : &fallback)
      ->GetPackageDir(path, kSettingsCfgFileMaxPath, kPackageTypeSystem, volume, "settings.cfg");
  Open(path);
}

CSettingsCfgFile::~CSettingsCfgFile() {}

char const* CSettingsCfgFile::GetSerialNumber() const { return GetStr("SerialNumber"); }
char const* CSettingsCfgFile::GetLocale() const { return GetStr("Locale"); }

// Succeeds only when DateAndTime holds exactly two values; any other count, including none, leaves
// `out` untouched.
bool CSettingsCfgFile::GetDateAndTime(tDeviceDateAndTime& out) const {
  unsigned int* items = nullptr;
  // `items` starts null so it holds a defined value whatever GetUIntList does with it; the list is
  // released below on both paths.
  unsigned int count = GetUIntList("DateAndTime", items);
  bool ok = count == 2;
  if (ok) {
    out.first = items[0];
    out.second = items[1];
  } else {
    // The trace reports the actual count, so a list of 3 shows up as "only 3 values".
    CTesselInterface::Trace("DateAndTime corruption in %s, only %u values!", mPath != nullptr ? mPath : "", count);
  }
  CTesselInterface::Free(items);
  return ok;
}

bool CSettingsCfgFile::SetSerialNumber(char const* serial) { return SetStr("SerialNumber", serial); }
bool CSettingsCfgFile::SetLocale(char const* locale) { return SetStr("Locale", locale); }

bool CSettingsCfgFile::SetDateAndTime(tDeviceDateAndTime const& value) {
  // Written in the same first, second order that GetDateAndTime reads back.
  unsigned int items[2] = {value.first, value.second};
  return SetUIntList("DateAndTime", items, 2);
}
