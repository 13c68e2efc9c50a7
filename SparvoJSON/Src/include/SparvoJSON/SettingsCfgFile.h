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
  // Bound to no file. The destructor writes nothing.
  CSettingsCfgFile();
  // settings.cfg in the System folder of a volume (the default configuration when null).
  CSettingsCfgFile(tDeviceVolumeId volume, CPkgPathBase* resolver);
  ~CSettingsCfgFile();

  // Texts borrowed from the table, null when absent.
  char const* GetSerialNumber() const;
  char const* GetLocale() const;
  bool GetDateAndTime(tDeviceDateAndTime& out) const;  // false unless exactly two items

  // Setters as CFileIO's: false, nothing changed, for what the file can't hold.
  bool SetSerialNumber(char const* serial);
  bool SetLocale(char const* locale);
  bool SetDateAndTime(tDeviceDateAndTime const& value);
};
