// Path resolver over one device-family directory configuration: turns a volume, a
// package type and a player slot into a device path.
#pragma once
#include <SparvoJSON/DirConfig.h>
#include <SparvoJSON/PackageType.h>
#include <SparvoJSON/SparvoJSONExport.h>

class SPARVOJSON_API CPkgPathBase {
 public:
  CPkgPathBase();  // the default configuration, gTamselCfg
  // The configuration is borrowed and must outlive the resolver; init switches to another.
  explicit CPkgPathBase(tDirConfig* config);
  virtual ~CPkgPathBase();

  // Switches to another configuration, borrowed as in the constructor.
  void init(tDirConfig* config);
  // The configuration's device name, null without a configuration.
  char const* getDeviceType() const;

  // The device-name folder of the older families, null otherwise.
  virtual char const* MkRoot();
  // The volume's name when it exists and holds the type (the empty type: any volume).
  virtual char const* GetVolumeName(tDeviceVolumeId volume, tPackageType const& type);

  // The type's folder name, or null; the index-th package or upload type, the empty type when
  // out of range.
  char const* GetDirName(tPackageType const& type);
  unsigned int GetNumPackageTypes(tDeviceVolumeId volume);  // volume 7: the configuration's
  tPackageType GetPackageType(unsigned int index, tDeviceVolumeId volume);
  unsigned int GetNumUploadDataTypes();
  tUploadDataType GetUploadDataType(unsigned int index);

  // Joins the texts that follow, up to a null pointer, with single '/' separators.
  static bool MakeFilePath(char* buffer, unsigned int size, ...);

  // Path builders: an empty buffer and false on failure.
  bool GetPackageDir(char* buffer, int size, tPackageType const& type, tDeviceVolumeId volume, char const* sub);
  bool GetUploadDir(char* buffer, int size, tPackageType const& type, tDeviceVolumeId volume, unsigned char slot,
                    char const* sub);
  bool GetUploadDir(char* buffer, int size, tUploadDataType type, tDeviceVolumeId volume, unsigned char slot,
                    char const* sub);
  bool GetProfileDir(char* buffer, int size, unsigned char slot, tDeviceVolumeId volume, char const* file);
  bool GetProfileLogFile(char* buffer, int size, unsigned char slot, tDeviceVolumeId volume);
  bool GetRootDir(char* buffer, int size, tDeviceVolumeId volume, char const* sub);
  bool GetVolumeTagName(char* buffer, int size, tDeviceVolumeId volume);
  bool GetFlightRecorderDir(char* buffer, int size);

  // False when a "doom" marker names the device (or the package) as damaged.
  bool CheckDeviceIntegrity();
  bool CheckPackageIntegrity(tPackageType type, char* name, tDeviceVolumeId volume);

 protected:
  tDirConfig* mConfig;  // not owned

 private:
  char const* RootOrEmpty();
  char const* UploadDataDirName(tUploadDataType const& type) const;
  char const* UploadVolume(tDeviceVolumeId volume, char const* typeName);  // reports a missing volume
  bool Fail(char* buffer, int size) const;
};
