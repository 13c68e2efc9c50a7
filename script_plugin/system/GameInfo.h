// One installed app as the main menu sees it: read from the package's "meta.inf" and
// "GameInfo.json" by CollectGameInfo, handed to the script as a plain object.
#pragma once
#include <cstdint>
#include <vector>

#include <glibmm/ustring.h>

#include "PluginInterface.h"

namespace OZM {
class CJSonFile;
}

// The handles and call records an app's script object is built from; the caller of
// createASObject releases them once the object is stored where it belongs.
struct GameInfoWorkspace {
  static const int kPropertyCount = 20;
  void* value = nullptr;  // holds the object
  void* object = nullptr;
  void* properties[kPropertyCount] = {};
  CallRecord objectCall = {"Object", nullptr, 0, 0};
  std::vector<void*> audio;  // one string value per audio path
  CallRecord audioCall = {"Array", nullptr, 0, 0};
  void* audioArray = nullptr;
};

struct GameInfo {
  unsigned char mIsApp = 1;
  unsigned char mIsAccessoryApp = 0;
  unsigned char mAdjustIcon = 0;
  Glib::ustring mAppPath;
  Glib::ustring mTitle;
  Glib::ustring mIconPath;
  Glib::ustring mSubtitle;
  Glib::ustring mLargeIconPath;
  std::vector<Glib::ustring> mAudioPaths;
  unsigned char mIsKobiGame = 0;
  unsigned char mIsNew = 1;
  Glib::ustring mVersion;
  Glib::ustring mPackageId;
  Glib::ustring mCategory;
  int32_t mCartDependency = 0;
  double mTitleSize = 0;
  double mSubtitleSize = 0;
  Glib::ustring mDevice;
  Glib::ustring mIconLabel;
  double mSubtitleY = 0;
  int32_t mSortNumber = 0x7FFFFFFF;
  int32_t mInstallTime = 0;
  int32_t mBookPriority = 50;
  GameInfoWorkspace mWorkspace;

  // Builds the script object in the workspace and stores it in the workspace's value.
  void createASObject(ExtensionInterface* ext);
  // Releases every handle and object of the workspace.
  void ReleaseWorkspace(ExtensionInterface* ext);
};

// What a folder scan fills: the records in directory order and the order document, if any.
struct GameInfoScan {
  std::vector<GameInfo> list;
  OZM::CJSonFile* order = nullptr;
  bool cartFolderReady = false;  // "/tmp/Cart/" emptied for this scan
};

// The per-folder routine of a scan (the data library's folder walk calls it): appends the
// folder's app, if it is one the menu shows; always asks for the next folder.
unsigned char CollectGameInfo(Glib::ustring const& folder, void* scan);

// The catalogue's plug-in-wide state.
extern Glib::ustring gSortingPopUpSelection;     // the last filter; read by the predicates
extern unsigned char gGetGameInfoEnforceAccess;  // 1: device and profile access rules apply
extern unsigned char showAccessoryTeaser;        // 1 until an accessory app has been seen
