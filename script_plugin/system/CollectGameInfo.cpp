// The per-folder routine of the catalogue's scans: one package folder's "meta.inf" and
// optional "GameInfo.json" into a GameInfo record.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/Platform.h"
#include "content/ContentAccess.h"
#include "entry/PluginDebug.h"
#include "pxos/FileSystem.h"
#include "system/GameInfo.h"

Glib::ustring gSortingPopUpSelection;
unsigned char gGetGameInfoEnforceAccess = 0;
unsigned char showAccessoryTeaser = 1;

namespace {
const char kCartCopies[] = "/tmp/Cart/";

bool IsNumber(const OZM::Value& v) { return v.isInt() || v.isUInt() || v.isDouble(); }

// Members of an unexpected type leave the default: a conversion the value does not allow
// would be reported as a failed assertion by the data library.
double DoubleMember(const OZM::Value& root, const char* name, double fallback) {
  const OZM::Value& v = root[name];
  return IsNumber(v) ? v.asDouble() : fallback;
}

int32_t IntMember(const OZM::Value& root, const char* name, int32_t fallback) {
  const OZM::Value& v = root[name];
  if (v.isInt()) return v.asInt();
  if (v.isUInt()) return static_cast<int32_t>(v.asUInt());
  if (v.isDouble() && v.asDouble() >= -2147483648.0 && v.asDouble() < 2147483648.0) {
    return static_cast<int32_t>(v.asDouble());
  }
  return fallback;
}

bool TextMember(const OZM::Value& root, const char* name, Glib::ustring& out) {
  const OZM::Value& v = root[name];
  if (!v.isString()) return false;
  out = v.asString();
  return true;
}

// Access enforced: a package closed to the device is shown only to the players it lists.
bool PlayerMayUse(const OZM::CMetaInfo& meta) {
  return gGetGameInfoEnforceAccess != 1 || content::PlayerAllowed(meta, CSystemData::Instance()->GetCurrentPlayerID());
}

// The other device family's packages need their icon adapted unless they name one of ours.
void ApplyFamilyRule(GameInfo& info, const Glib::ustring& folder, const OZM::Value* gameInfo) {
  const Glib::ustring family = Plovix::Tessel::GetPlatformFamily();
  const char* iconKey = nullptr;
  if (family == "ORB") {
    if (info.mDevice == "FoliantRanger" || info.mDevice == "Foliant2Ranger") info.mAdjustIcon = 1;
    iconKey = "IconHOVS";
  } else if (family == "SLAT") {
    if (info.mDevice == "TumbletRanger" || info.mDevice == "TumbletRangerPlus") info.mAdjustIcon = 1;
    iconKey = "IconZEMS";
  }
  Glib::ustring icon;
  if (iconKey != nullptr && gameInfo != nullptr && TextMember(*gameInfo, iconKey, icon)) {
    info.mIconPath = folder + "/" + icon;
    info.mAdjustIcon = 0;
  }
}

void ReadAudio(GameInfo& info, const Glib::ustring& folder, const OZM::Value& audio) {
  if (audio.isString()) {
    info.mAudioPaths.push_back(folder + "/" + audio.asString());
  } else if (audio.isArray()) {
    for (unsigned i = 0; i < audio.size(); ++i) {
      if (audio[i].isString()) info.mAudioPaths.push_back(folder + "/" + audio[i].asString());
    }
  }
}

// Titles of the earlier handheld: their title comes from the legacy title list.
void ApplyLegacyRule(GameInfo& info, const OZM::CMetaInfo& meta) {
  if (info.mDevice != "Kobi" && meta.GetTagString("CompatibilityMode") != "Kobi") {
    info.mIsKobiGame = 0;
    info.mCategory = meta.GetTagString("Category");
    return;
  }
  info.mIsKobiGame = 1;
  info.mCategory = "Game";
  Glib::ustring code = meta.GetTagString("3LD");
  if (code.empty() && info.mPackageId == "KOBI-0x000F0005-000000") code = "ZPK";
  if (code == "QVA") {
    info.mTitle = "\nStarfall Quest";
    info.mSubtitle = "and the Hidden Valley";
    return;
  }
  OZM::CJSonFile titles(CSystemData::Instance()->GetBasePath() + "KobiPatches/KobiTitles.json", 0);
  if (titles.Load() != 0 || !titles.mRoot.isObject()) return;
  TextMember(titles.mRoot, code.c_str(), info.mTitle);
}

// Cartridge icons are shown from copies in "/tmp/Cart/", which is emptied once per scan so
// that the copies of every package of this scan stay in place.
void CopyCartridgeIcons(GameInfo& info, GameInfoScan& scan) {
  BaseUtils* utils = BaseUtils::Instance();
  if (!scan.cartFolderReady) {
    utils->RM(kCartCopies);
    utils->CreateDirectory(kCartCopies);
    scan.cartFolderReady = true;
  }
  auto copy = [utils](Glib::ustring& path) {
    const Glib::ustring target = Glib::ustring(kCartCopies) + path.substr(path.rfind('/'));
    utils->CopyPNGFile(path, target);  // a failed copy leaves the record pointing at it all the same
    path = target;
  };
  copy(info.mIconPath);
  if (!info.mLargeIconPath.empty()) copy(info.mLargeIconPath);
}
}  // namespace

unsigned char CollectGameInfo(Glib::ustring const& folder, void* context) {
  GameInfoScan& scan = *static_cast<GameInfoScan*>(context);
  BaseUtils* utils = BaseUtils::Instance();
  if (!content::IsInstalledPackage(folder)) return 1;
  OZM::CMetaInfo meta(folder);
  if (!meta.IsValid()) {
    debugMPI_.DebugOut(kPluginWarning, "OZM::CMetaInfo::IsValid == false!!!\n");
    return 1;
  }
  if (meta.GetPackageType() != tPackageType("Application")) return 1;
  if (meta.GetTagInt("DeviceHidden") == 1) return 1;
  if (!PlayerMayUse(meta)) return 1;

  // A module name that would leave the package's folder is refused (read as none): not listed.
  const Glib::ustring module = meta.GetAppSo();
  if (module.empty() && !meta.GetTagString("AppSo").empty()) return 1;
  GameInfo info;
  info.mAppPath = folder + "/" + module;
  info.mIconPath = folder + "/" + meta.GetIcon();
  std::string version = meta.GetPackageVersion().raw();
  version.erase(std::remove(version.begin(), version.end(), '"'), version.end());
  info.mVersion = version;
  info.mPackageId = meta.GetPackageId();
  info.mDevice = meta.GetDeviceType();
  info.mTitle = meta.GetPackageName();

  OZM::CJSonFile gameInfo(folder + "/GameInfo.json", 0);
  const bool loaded = utils->FileExists(folder + "/GameInfo.json") && gameInfo.Load() == 0 && gameInfo.mRoot.isObject();
  const OZM::Value* root = loaded ? &gameInfo.mRoot : nullptr;
  if (root != nullptr) {
    TextMember(*root, "Title", info.mTitle);
    TextMember(*root, "Subtitle", info.mSubtitle);
    Glib::ustring large;
    if (TextMember(*root, "LargeIcon", large)) info.mLargeIconPath = folder + "/" + large;
  }
  ApplyFamilyRule(info, folder, root);
  if (root != nullptr) {
    ReadAudio(info, folder, (*root)["Audio"]);
    info.mTitleSize = DoubleMember(*root, "TitleSize", 0);
    info.mSubtitleSize = DoubleMember(*root, "SubtitleSize", 0);
    info.mSubtitleY = DoubleMember(*root, "SubtitleY", 0);
    TextMember(*root, "IconLabel", info.mIconLabel);
    info.mBookPriority = IntMember(*root, "BookPriority", 50);
    info.mSortNumber = IntMember(*root, "SortNumber", 0x7FFFFFFF);
  }
  ApplyLegacyRule(info, meta);

  if (folder.raw().find("PX/Cart") != std::string::npos) {
    info.mCartDependency = static_cast<int32_t>(meta.CheckCartDependencies());
    CopyCartridgeIcons(info, scan);
  }
  if (meta.GetTagString("AppClass") == "Accessory") {
    info.mIsAccessoryApp = 1;
    showAccessoryTeaser = 0;
  }
  if (info.mTitle == "AccessoryTeaser") info.mIsNew = 0;

  struct stat st;
  if (pxos::Stat((folder + "/meta.inf").c_str(), &st) == 0) info.mInstallTime = static_cast<int32_t>(st.st_mtime);

  if (scan.order != nullptr && scan.order->mRoot.isObject() && scan.order->mRoot.isMember(info.mPackageId)) {
    const OZM::Value& order = scan.order->mRoot;
    const OZM::Value& number = order[info.mPackageId];
    if (number.isUInt())
      info.mSortNumber = static_cast<int32_t>(number.asUInt());
    else if (number.isInt())
      info.mSortNumber = number.asInt();
  }
  scan.list.push_back(info);
  return 1;
}
