// The device settings file settings.cfg: locale, serial number and a date-and-time pair.
#pragma once
#include <SparvoJSON/DirConfig.h>
#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstdint>

class CPkgPathBase;

struct tDeviceDateAndTime {
  uint32_t first;   // first item of DateAndTime
  uint32_t second;  // second item
};

class SPARVOJSON_API CSettingsCfgFile : public CFileIO {
 public:
  CSettingsCfgFile();
  // settings.cfg in the System folder of a volume (the default configuration when null).
  CSettingsCfgFile(tDeviceVolumeId volume, CPkgPathBase* resolver);
  ~CSettingsCfgFile();

  char const* GetSerialNumber() const;
  char const* GetLocale() const;
  bool GetDateAndTime(tDeviceDateAndTime& out) const;  // false unless exactly two items

  bool SetSerialNumber(char const* serial);
  bool SetLocale(char const* locale);
  bool SetDateAndTime(tDeviceDateAndTime const& value);
};
