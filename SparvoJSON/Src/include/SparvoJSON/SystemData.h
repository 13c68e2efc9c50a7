// CSystemData: the process-wide answer to every folder of the device's directory layout,
// and the state of the running title and of the locale.
#pragma once
#include <glibmm/ustring.h>
#include <cstdint>

#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include "Plovix/Tessel/TesselTypes.h"

// Storage kinds of the per-game data folders.
enum tStorageType : uint32_t {
  kStorageLocal = 0,
  kStorageShared = 1,  // the local folder as well
  kStorageUpload = 2,
};

namespace SparvoInternal {
class SettingsSnapshot;
}

// What the widget scan of CSystemData::FindWidget looks for and finds.
struct WidgetInfo {
  Glib::ustring mName;    // the package name searched for
  Glib::ustring mResult;  // the module path found; empty until then
};

class SPARVOJSON_API CSystemData {
 public:
  // The one object, made on the first call and kept for the process.
  static CSystemData* Instance();
  static CSystemData* mInstance;

  // --- Fixed folders (SystemDataLayout.cpp); each ends in "/" ---
  // Fills the fixed folders again (the constructor does it first); always true.
  bool SetRootPaths();
  // The fixed folders as filled by SetRootPaths; never fails.
  Plovix::Tessel::CPath GetRootPath();
  Plovix::Tessel::CPath GetCartPath();
  Plovix::Tessel::CPath GetBasePath();
  Plovix::Tessel::CPath GetDataPath();  // deprecated
  Plovix::Tessel::CPath GetProgramFilesPath();
  Plovix::Tessel::CPath GetDownloadsPath();
  Plovix::Tessel::CPath GetAvatarsPath();
  Plovix::Tessel::CPath GetDefaultAvatarPath();
  Plovix::Tessel::CPath GetCYOsPath();
  Plovix::Tessel::CPath GetMDLsPath();  // the legacy folder while the legacy flag is set
  Plovix::Tessel::CPath GetFlashPath();
  Plovix::Tessel::CPath GetFlashAppPath();  // the module that runs Flash titles
  Plovix::Tessel::CPath GetPetResourcesPath();
  Plovix::Tessel::CPath GetUniversalAudioPath();  // deprecated
  Plovix::Tessel::CPath GetDefaultArtPath();      // deprecated
  Plovix::Tessel::CPath GetCustomizedArtPath();   // deprecated
  Plovix::Tessel::CPath GetUniversalArtPath();    // deprecated

  // --- Per-player and per-package folders (SystemDataPlayerPaths.cpp) ---
  Plovix::Tessel::CPath GetDataProfilePath(tPlayerID player);     // creates nothing
  Plovix::Tessel::CPath GetDataProfileLogPath(tPlayerID player);  // "" without a log folder
  // The following create the folder when it is missing.
  Plovix::Tessel::CPath GetLocalDataPath(tPlayerID player, Glib::ustring package);
  Plovix::Tessel::CPath GetUploadDataPath(Glib::ustring sub);
  Plovix::Tessel::CPath GetDataGamePath();                                            // deprecated
  Plovix::Tessel::CPath GetDataProfileGamePath(tPlayerID player);                     // deprecated
  Plovix::Tessel::CPath GetDataProfileGamePath(tPlayerID player, tStorageType type);  // deprecated
  // The inventory package folder of the current player, described by a meta.inf when new.
  Plovix::Tessel::CPath GetManageInventoryPath();

  // --- Current title (SystemDataTitle.cpp) ---
  // Makes the title folder (ending in "/") the running title: reads its meta.inf and may switch
  // the locale.
  void SetCurrentTitlePath(Glib::ustring const& path);
  // The running title's folder and game id; its product id (0 without meta.inf, 0xFFFFFFFF when
  // absent there) and package id ("" without metadata).
  Plovix::Tessel::CPath GetCurrentTitlePath();
  Glib::ustring GetCurrentGameID();
  uint32_t GetCurrentGameProductID();
  Glib::ustring GetCurrentGamePackageID();
  tPlayerID GetCurrentPlayerID();  // "CurrProfile" of the settings file, -1 without one
  // Flags the framework sets for the running title (false at start): a legacy title of the
  // earlier handheld, and the early pre-K flag that the profile's grade query reads.
  void SetKobiLegacyFlag(bool legacy);
  bool GetKobiLegacyFlag();
  void SetEarlyPreKBlackListed(bool blackListed);
  bool GetEarlyPreKBlackListed();

  // --- Locale and language packs (SystemDataLocale.cpp) ---
  Glib::ustring GetLocaleCode();           // never empty
  void SetLocaleCode(Glib::ustring code);  // empty: back to the device's own locale
  // The current language's pack (false: the common pack) and its tutorial folder.
  Plovix::Tessel::CPath GetLanguagePackPath();
  Plovix::Tessel::CPath GetLanguagePackPath(bool current);  // false: the common pack
  Plovix::Tessel::CPath GetBaseTutorialPath();
  Plovix::Tessel::CPath GetLocalizedAudioPath();          // deprecated
  void SetLocalizedAudioPath(Glib::ustring const& path);  // no effect

  // --- Asset lookup (SystemDataAssets.cpp) ---
  // A bare file name to the path of the copy that fits the running title and the language,
  // searched in a fixed folder order; art, sounds and fonts fall back to a placeholder.
  // "" when nothing is found.
  Plovix::Tessel::CPath FindArt(Glib::ustring const& name);
  Plovix::Tessel::CPath FindAudio(Glib::ustring const& name);  // a ".wav" copy wins in each folder
  Plovix::Tessel::CPath FindFont(Glib::ustring const& name);
  Plovix::Tessel::CPath FindVideo(Glib::ustring const& name);
  Plovix::Tessel::CPath FindBookAudio(Glib::ustring const& name);
  // The module of the installed hidden widget package of that name.
  Plovix::Tessel::CPath FindWidget(Glib::ustring name);

 private:
  CSystemData();
  CSystemData(const CSystemData&) = delete;
  CSystemData& operator=(const CSystemData&) = delete;

  Glib::ustring GameFolderName();
  Glib::ustring LanguagePackOf(Glib::ustring const& code);
  void WarnDeprecated(char const* signature);

  Glib::ustring mRootPath;
  Glib::ustring mCartPath;
  Glib::ustring mBasePath;
  Glib::ustring mDataPath;
  Glib::ustring mProgramFilesPath;
  Glib::ustring mAvatarsPath;
  Glib::ustring mDefaultAvatarPath;
  Glib::ustring mCYOsPath;
  Glib::ustring mMDLsPath;
  Glib::ustring mDownloadsPath;
  Glib::ustring mCurrentTitlePath;
  Glib::ustring mCurrentGameID;
  Glib::ustring mLocaleCode;
  Glib::ustring mUniversalPackPath;
  Glib::ustring mLanguagePackPath;
  Glib::ustring mTutorialPath;
  bool mKobiLegacyFlag;
  uint32_t mCurrentGameProductID;
  Glib::ustring mCurrentGamePackageID;
  bool mEarlyPreKBlackListed;

  // The settings file as last read; read again only when the file has changed.
  SparvoInternal::SettingsSnapshot* mSettings;
};
