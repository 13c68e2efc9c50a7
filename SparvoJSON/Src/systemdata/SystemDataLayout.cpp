// CSystemData construction and the fixed folders of the directory layout.
#include <SparvoJSON/SystemData.h>

#include <SparvoJSON/PkgPathBase.h>
#include "baseutils/LibraryDebug.h"
#include "baseutils/Paths.h"
#include "systemdata/SystemDataSettings.h"

using namespace Plovix::Tessel;

// Starts empty; Instance() creates the object on its first call and returns that same object on
// every later call.
CSystemData* CSystemData::mInstance = nullptr;

namespace {
const char kCommonPackPath[] = "/PX/Bulk/LanguagePack/";

// A folder of the default table on volume 0, with "/" appended ("/" alone when the
// table has no answer).
Glib::ustring PackageFolder(CPkgPathBase& paths, tPackageType const& type) {
  char buffer[256];
  paths.GetPackageDir(buffer, sizeof(buffer), type, 0, nullptr);
  // A directory "D" from the table becomes "D/", so getters such as GetFlashPath can append
  // "Flash/" with no slash of their own.
  return Glib::ustring(buffer) + "/";
}
}  // namespace

CSystemData* CSystemData::Instance() {
  if (mInstance == nullptr) mInstance = new CSystemData();
  return mInstance;
}

// The locale is not read here: GetLocaleCode asks the mSettings snapshot later, on first use.
CSystemData::CSystemData()
    : mKobiLegacyFlag(false),
      mCurrentGameProductID(0),
      mEarlyPreKBlackListed(false),
      mSettings(new SparvoInternal::SettingsSnapshot()) {
  debug_mpi.SetDebugLevel(kDbgLvlVerbose);
  // Every path getter reads the fields filled here, so they are set before Instance() hands the
  // object out.
  SetRootPaths();
}

bool CSystemData::SetRootPaths() {
  CPkgPathBase paths;
  char root[254];
  paths.GetRootDir(root, sizeof(root), 0, nullptr);
  // The root ends in "/", which LanguagePackOf and the book lookup rely on when they append
  // "Bulk/...".
  mRootPath = Glib::ustring(root) + "/";
  mCartPath = mRootPath + "Cart/";
  mBasePath = PackageFolder(paths, "System");
  mProgramFilesPath = PackageFolder(paths, "Application");
  mAvatarsPath = "/PX/Base/KobiAvatars/";
  // CYOs, MDLs and Downloads all come from the same "Download" package folder; mDownloadsPath is a
  // copy of mMDLsPath.
  mCYOsPath = PackageFolder(paths, "Download");
  mMDLsPath = PackageFolder(paths, "Download");
  mDownloadsPath = mMDLsPath;
  mDataPath = "/PX/Bulk/Data/";
  // Both start at the common pack. SetLocaleCode later replaces mLanguagePackPath with the
  // locale's own pack, while mUniversalPackPath keeps the common one.
  mUniversalPackPath = kCommonPackPath;
  mLanguagePackPath = kCommonPackPath;
  mDefaultAvatarPath = mAvatarsPath + "Avatar1/";
  // Nothing here can fail, so the result is always true.
  return true;
}

void CSystemData::WarnDeprecated(char const* signature) {
  debug_mpi.DebugOut(kDbgLvlVerbose, "WARNING:  Use of a deprecated function: %s\n", signature);
}

CPath CSystemData::GetRootPath() { return mRootPath; }
CPath CSystemData::GetCartPath() { return mCartPath; }
CPath CSystemData::GetBasePath() { return mBasePath; }
CPath CSystemData::GetProgramFilesPath() { return mProgramFilesPath; }
CPath CSystemData::GetDownloadsPath() { return mDownloadsPath; }
CPath CSystemData::GetAvatarsPath() { return mAvatarsPath; }
CPath CSystemData::GetDefaultAvatarPath() { return mDefaultAvatarPath; }
// These are built from mBasePath on each call rather than stored.
CPath CSystemData::GetFlashPath() { return mBasePath + "Flash/"; }
CPath CSystemData::GetFlashAppPath() { return GetFlashPath() + "FlashApp.so"; }
CPath CSystemData::GetPetResourcesPath() { return mBasePath + "PetResources/"; }

CPath CSystemData::GetDataPath() {
  // The warning only goes to the verbose debug output; the stored path is still returned.
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetDataPath()");
  return mDataPath;
}

CPath CSystemData::GetCYOsPath() { return SparvoInternal::WithTrailingSlash(mCYOsPath); }

// With the legacy flag set, a fixed folder replaces the Download package folder.
CPath CSystemData::GetMDLsPath() { return mKobiLegacyFlag ? CPath("/PX/Base/KobiMDLs/") : mMDLsPath; }

CPath CSystemData::GetUniversalAudioPath() {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetUniversalAudioPath()");
  return mUniversalPackPath + "Audio/";
}

CPath CSystemData::GetDefaultArtPath() {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetDefaultArtPath()");
  return mUniversalPackPath + "Art/";
}

// Like the other deprecated art getters, this ignores the locale and gives the common pack's Art
// folder.
CPath CSystemData::GetCustomizedArtPath() {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetCustomizedArtPath()");
  return mUniversalPackPath + "Art/";
}

CPath CSystemData::GetUniversalArtPath() {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetUniversalArtPath()");
  return mUniversalPackPath + "Art/";
}
