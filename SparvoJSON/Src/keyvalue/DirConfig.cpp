// The six device-family directory tables.
#include <SparvoJSON/DirConfig.h>

// Counts the elements of an array whose size is known at compile time. Applied to a pointer, it
// would give the pointer's size divided by the element size instead.
#define PX_COUNT(array) static_cast<uint32_t>(sizeof(array) / sizeof((array)[0]))

// --- Tumblet: two lettered volumes; the first holds no packages ---
tPackageType gTumbletPkgTypes[2] = {"System", "Application"};
// Paired with gTumbletPkgTypes by index: "System" maps to "System" and "Application" maps to
// "Apps". Both arrays must list their entries in the same order.
char const* gTumbletPkgDirs[2] = {"System", "Apps"};
tUploadDataType gTumbletUploadDataTypes[2] = {"CCLImage", "CartOZM"};
// Paired with gTumbletUploadDataTypes by index: "CCLImage" maps to "Rsrc/CCL" and "CartOZM" maps
// to "Rsrc/Cart".
char const* gTumbletUploadDataDirs[2] = {"Rsrc/CCL", "Rsrc/Cart"};
// Volume "a:" lists no package types (count 0, null array). Volume "b:" lists both package types.
static tVolumeConfig sTumbletVolumes[] = {
    {"a:", 0, nullptr},
    {"b:", PX_COUNT(gTumbletPkgTypes), gTumbletPkgTypes},
};
// Every count comes from PX_COUNT, so each one follows its array: two package types, two package
// directories, two upload types, two upload directories and two volumes.
tDirConfig gTumbletCfg = {"Tumblet",
                          3,
                          "Profile",
                          "Profile",
                          PX_COUNT(gTumbletPkgTypes),
                          gTumbletPkgTypes,
                          PX_COUNT(gTumbletPkgDirs),
                          gTumbletPkgDirs,
                          PX_COUNT(gTumbletUploadDataTypes),
                          gTumbletUploadDataTypes,
                          PX_COUNT(gTumbletUploadDataDirs),
                          gTumbletUploadDataDirs,
                          PX_COUNT(sTumbletVolumes),
                          sTumbletVolumes};

// --- Kobi ---
tPackageType gSparvoPkgTypes[5] = {"System", "Application", "Avatar", "CYODataset", "MicroDownload"};
// Index-paired with gSparvoPkgTypes: for example, "Avatar" maps to "Data/Avatars" and
// "MicroDownload" maps to "Data/MDL".
char const* gSparvoPkgDirs[5] = {"Base", "ProgramFiles", "Data/Avatars", "Data/CYO", "Data/MDL"};
// A single volume "/" lists all five package types.
static tVolumeConfig sSparvoVolumes[] = {{"/", PX_COUNT(gSparvoPkgTypes), gSparvoPkgTypes}};
// This family has no upload data, so both upload counts are 0 and their arrays are null.
tDirConfig gSparvoCfg = {"Kobi",
                         1,
                         "Data",
                         "Data",
                         PX_COUNT(gSparvoPkgTypes),
                         gSparvoPkgTypes,
                         PX_COUNT(gSparvoPkgDirs),
                         gSparvoPkgDirs,
                         0,
                         nullptr,
                         0,
                         nullptr,
                         PX_COUNT(sSparvoVolumes),
                         sSparvoVolumes};

// --- Mendrel ---
tPackageType gMendrelPkgTypes[6] = {"System", "Application", "FlashCardSet", "Quiz", "Music", "MendrelROM"};
// Index-paired with gMendrelPkgTypes: for example, "FlashCardSet" maps to "FlashCards" and
// "MendrelROM" maps to "Firmware".
char const* gMendrelPkgDirs[6] = {"System", "Apps", "FlashCards", "Quizzes", "Music", "Firmware"};
static tVolumeConfig sMendrelVolumes[] = {{"/", PX_COUNT(gMendrelPkgTypes), gMendrelPkgTypes}};
// Same shape as the Kobi table: six types and six directories, no upload data, and one volume "/"
// listing all six types.
tDirConfig gMendrelCfg = {"Mendrel",
                          3,
                          "Profile",
                          "Profile",
                          PX_COUNT(gMendrelPkgTypes),
                          gMendrelPkgTypes,
                          PX_COUNT(gMendrelPkgDirs),
                          gMendrelPkgDirs,
                          0,
                          nullptr,
                          0,
                          nullptr,
                          PX_COUNT(sMendrelVolumes),
                          sMendrelVolumes};

// --- The current families: one volume "/PX", no device-name folder ---
#define PX_CURRENT_PKG_TYPES \
  { "System", "Application", "LanguagePack", "Download", "Upload", "Local", "Consumable", "DiskImage", "DeviceAsset" }

namespace {
// Must equal the nine names in PX_CURRENT_PKG_TYPES and the length of each family's directory
// array. CurrentFamily uses this one value as both the type count and the directory count.
const uint32_t kCurrentTypes = 9;

// Builds the table shared by the current families: the same two "Bulk/Data" folders, 0 in the
// second field, no upload data, and exactly one volume. types and dirs must each hold
// kCurrentTypes entries.
constexpr tDirConfig CurrentFamily(char const* name, tPackageType* types, char const** dirs, tVolumeConfig* volume) {
  return tDirConfig{name,
                    0,
                    "Bulk/Data/Local",
                    "Bulk/Data/Uploads",
                    kCurrentTypes,
                    types,
                    kCurrentTypes,
                    dirs,
                    0,
                    nullptr,
                    0,
                    nullptr,
                    1,
                    volume};
}
}  // namespace

tPackageType gTamselPkgTypes[9] = PX_CURRENT_PKG_TYPES;
// Index-paired with the nine types. "Download", "Consumable" and "DiskImage" all map to
// "Bulk/Downloads". "Application" and "DeviceAsset" map to "Bulk/ProgramFiles". "LanguagePack"
// maps to "Bulk".
char const* gTamselPkgDirs[9] = {"Base",           "Bulk/ProgramFiles", "Bulk",
                                 "Bulk/Downloads", "Bulk/Data/Uploads", "Bulk/Data/Local",
                                 "Bulk/Downloads", "Bulk/Downloads",    "Bulk/ProgramFiles"};
// The "/PX" volume points at this family's own type array, so it lists all nine types.
static tVolumeConfig sTamselVolume = {"/PX", kCurrentTypes, gTamselPkgTypes};
// Filled in during static initialisation from CurrentFamily. It holds pointers to the arrays
// above, not copies of them.
tDirConfig gTamselCfg = CurrentFamily("TumbletRanger", gTamselPkgTypes, gTamselPkgDirs, &sTamselVolume);

tPackageType gFoliantRangerPkgTypes[9] = PX_CURRENT_PKG_TYPES;
// Same as the Tamsel directories except index 7: "DiskImage" maps to "fuse" instead of
// "Bulk/Downloads".
char const* gFoliantRangerPkgDirs[9] = {
    "Base", "Bulk/ProgramFiles", "Bulk", "Bulk/Downloads", "Bulk/Data/Uploads", "Bulk/Data/Local", "Bulk/Downloads",
    "fuse", "Bulk/ProgramFiles"};
static tVolumeConfig sFoliantRangerVolume = {"/PX", kCurrentTypes, gFoliantRangerPkgTypes};
tDirConfig gFoliantRangerCfg =
    CurrentFamily("FoliantRanger", gFoliantRangerPkgTypes, gFoliantRangerPkgDirs, &sFoliantRangerVolume);

tPackageType gTumbletPlusPkgTypes[9] = PX_CURRENT_PKG_TYPES;
// Entry for entry the same directories as gTamselPkgDirs.
char const* gTumbletPlusPkgDirs[9] = {"Base",           "Bulk/ProgramFiles", "Bulk",
                                      "Bulk/Downloads", "Bulk/Data/Uploads", "Bulk/Data/Local",
                                      "Bulk/Downloads", "Bulk/Downloads",    "Bulk/ProgramFiles"};
static tVolumeConfig sTumbletPlusVolume = {"/PX", kCurrentTypes, gTumbletPlusPkgTypes};
// The family name stored in the table is "TumbletRangerPlus".
tDirConfig gTumbletPlusCfg =
    CurrentFamily("TumbletRangerPlus", gTumbletPlusPkgTypes, gTumbletPlusPkgDirs, &sTumbletPlusVolume);
