// Directory configurations of the device families: where each package type lives on
// which volume, and the folders of player data and uploads.
#pragma once
#include <SparvoJSON/PackageType.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstdint>

// Index of a volume in a configuration's volume array.
typedef unsigned int tDeviceVolumeId;
// Passed where an operation means every volume.
const tDeviceVolumeId kAllVolumes = 7;

struct tVolumeConfig {
  char const* name;  // first component of every path on the volume
  uint32_t numPkgTypes;
  tPackageType* pkgTypes;  // the package types the volume holds
};

struct tDirConfig {
  char const* deviceName;
  uint32_t deviceKind;       // 1 and 3: paths carry the device name as a folder below the volume
  char const* localDataDir;  // relative to the volume
  char const* uploadDir;     // relative to the volume
  uint32_t numPkgTypes;
  tPackageType* pkgTypes;
  uint32_t numPkgDirs;
  char const** pkgDirs;  // folder i belongs to package type i
  uint32_t numUploadDataTypes;
  tUploadDataType* uploadDataTypes;
  uint32_t numUploadDataDirs;
  char const** uploadDataDirs;  // folder i belongs to upload data type i
  uint32_t numVolumes;
  tVolumeConfig* volumes;
};

SPARVOJSON_API extern tDirConfig gTumbletCfg;
SPARVOJSON_API extern tDirConfig gSparvoCfg;
SPARVOJSON_API extern tDirConfig gMendrelCfg;
SPARVOJSON_API extern tDirConfig gTamselCfg;  // the default configuration
SPARVOJSON_API extern tDirConfig gFoliantRangerCfg;
SPARVOJSON_API extern tDirConfig gTumbletPlusCfg;

SPARVOJSON_API extern tPackageType gTumbletPkgTypes[2];
SPARVOJSON_API extern char const* gTumbletPkgDirs[2];
SPARVOJSON_API extern tUploadDataType gTumbletUploadDataTypes[2];
SPARVOJSON_API extern char const* gTumbletUploadDataDirs[2];
SPARVOJSON_API extern tPackageType gSparvoPkgTypes[5];
SPARVOJSON_API extern char const* gSparvoPkgDirs[5];
SPARVOJSON_API extern tPackageType gMendrelPkgTypes[6];
SPARVOJSON_API extern char const* gMendrelPkgDirs[6];
SPARVOJSON_API extern tPackageType gTamselPkgTypes[9];
SPARVOJSON_API extern char const* gTamselPkgDirs[9];
SPARVOJSON_API extern tPackageType gFoliantRangerPkgTypes[9];
SPARVOJSON_API extern char const* gFoliantRangerPkgDirs[9];
SPARVOJSON_API extern tPackageType gTumbletPlusPkgTypes[9];
SPARVOJSON_API extern char const* gTumbletPlusPkgDirs[9];
