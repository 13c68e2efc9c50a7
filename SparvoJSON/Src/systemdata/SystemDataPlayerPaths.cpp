// CSystemData: the per-player and per-package data folders.
#include <SparvoJSON/SystemData.h>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/PkgPathBase.h>
#include "baseutils/LibraryDebug.h"
#include "baseutils/Paths.h"

using namespace Plovix::Tessel;
using SparvoInternal::WithTrailingSlash;

namespace {

Glib::ustring Decimal(int value) { return BaseUtils::Instance()->itoa(value); }

// Creates the folder (every missing level) when it is not there.
CPath Ensured(CPath const& path) {
  BaseUtils* utils = BaseUtils::Instance();
  // The path is returned whether or not CreateDirectory succeeded.
  if (!utils->DirectoryExists(path)) utils->CreateDirectory(path);
  return path;
}

// An id that names a title's data folder: empty (the player's own folder) or one plain name.
// Anything else gets no folder rather than one outside the data folders.
bool NamesAFolder(Glib::ustring const& id, const char* getter) {
  if (id.empty() || SparvoInternal::IsPlainName(id)) return true;
  debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::%s: no folder for the id \"%s\"\n", getter, id.c_str());
  return false;
}

}  // namespace

Glib::ustring CSystemData::GameFolderName() {
  // Legacy titles use the game id as their folder name; all others use the package id.
  return GetKobiLegacyFlag() ? GetCurrentGameID() : GetCurrentGamePackageID();
}

CPath CSystemData::GetDataProfilePath(tPlayerID player) {
  // Unlike GetLocalDataPath, this creates nothing and does not resolve kPlayerID_CURRENT; for
  // example, player 2 gives mDataPath + "Local/2/".
  return WithTrailingSlash(mDataPath + "Local/" + Decimal(player));
}

CPath CSystemData::GetDataProfileLogPath(tPlayerID player) {
  CPkgPathBase paths;
  char buffer[256];
  // Only the low byte of the player id reaches the path table.
  paths.GetProfileLogFile(buffer, sizeof(buffer), static_cast<unsigned char>(player & 0xFF), 0);
  const std::string file(buffer);
  const size_t slash = file.rfind('/');
  // Keeps the folder part with its slash, so "a/b/c.log" gives "a/b/"; a name with no slash gives
  // an empty path.
  return slash == std::string::npos ? CPath() : CPath(file.substr(0, slash + 1));
}

CPath CSystemData::GetLocalDataPath(tPlayerID player, Glib::ustring package) {
  // The system asks for the player's own folder with "." (or nothing); anything else must be one
  // folder name, or the folder made and returned would lie outside the player's data.
  const std::string& raw = package.raw();
  if (!raw.empty() && raw != "." && !SparvoInternal::IsPlainName(package)) {
    debug_mpi.DebugOut(kDbgLvlCritical, "CSystemData::GetLocalDataPath: no folder for the package id \"%s\"\n",
                       package.c_str());
    return CPath();
  }
  // The current player is resolved first, so kPlayerID_ALL from settings still maps to "All".
  if (player == kPlayerID_CURRENT) player = GetCurrentPlayerID();
  const Glib::ustring name = player == kPlayerID_ALL ? Glib::ustring("All") : Decimal(player);
  // With package "" or ".", this is the player's own folder; for example, player 1 gives
  // ".../Local/1//" or ".../Local/1/./".
  return Ensured(mDataPath + "Local/" + name + "/" + package + "/");
}

CPath CSystemData::GetUploadDataPath(Glib::ustring sub) {
  const tPlayerID player = GetCurrentPlayerID();
  Glib::ustring name;
  if (player == kPlayerID_ALL) {
    name = "All";
  } else if (static_cast<uint32_t>(player) < 4) {
    name = Decimal(player);
  } else {
    name = "3";  // no player files under the guest's folder
  }
  // A package id that is not a plain name gives an empty path, and no folder is made.
  if (!NamesAFolder(mCurrentGamePackageID, "GetUploadDataPath")) return CPath();
  return Ensured(mDataPath + "Uploads/" + name + "/" + mCurrentGamePackageID + "/" + sub + "/");
}

CPath CSystemData::GetDataGamePath() {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetDataGamePath()");
  // The shared "All" folder is used for every player.
  if (!NamesAFolder(GameFolderName(), "GetDataGamePath")) return CPath();
  const CPath path = WithTrailingSlash(mDataPath + "Local/" + "All/" + GameFolderName());
  BaseUtils::Instance()->CreateDirectory(path);
  return path;
}

CPath CSystemData::GetDataProfileGamePath(tPlayerID player) {
  WarnDeprecated("Plovix::Tessel::CPath CSystemData::GetDataProfileGamePath(tPlayerID)");
  if (!NamesAFolder(GameFolderName(), "GetDataProfileGamePath")) return CPath();
  const CPath path = WithTrailingSlash(mDataPath + "Local/" + Decimal(player) + "/" + GameFolderName());
  BaseUtils::Instance()->CreateDirectory(path);
  return path;
}

CPath CSystemData::GetDataProfileGamePath(tPlayerID player, tStorageType type) {
  debug_mpi.DebugOut(kDbgLvlVerbose,
                     "WARNING:  Use of deprecated function:  CSystemData::GetDataProfileGamePath(...)\n");
  CPath path;
  if (!NamesAFolder(GameFolderName(), "GetDataProfileGamePath")) return path;
  // Local and shared storage map to the same Local folder; only upload storage goes under Uploads.
  if (type == kStorageLocal || type == kStorageShared) {
    path = WithTrailingSlash(mDataPath + "Local/" + Decimal(player) + "/" + GameFolderName());
  } else if (type == kStorageUpload) {
    path = WithTrailingSlash(mDataPath + "Uploads/" + Decimal(player) + "/" + GameFolderName());
  } else {
    return path;  // no such storage
  }
  BaseUtils::Instance()->CreateDirectory(path);
  return path;
}

CPath CSystemData::GetManageInventoryPath() {
  tPlayerID player = GetCurrentPlayerID();
  // With no player set, the inventory goes under player 0.
  if (player == kPlayerID_NOTSET) player = kPlayerID_0;
  CPath path = mDataPath + "Uploads/" + Decimal(player) + "/";
  const BaseUtils::tPlatformType platform = BaseUtils::Instance()->GetPlatformType();
  switch (platform) {
    case BaseUtils::kPlatformTypeTamsel:
    // Only the listed platforms get a product subfolder; any other platform uses the player's
    // upload folder itself.
    case BaseUtils::kPlatformTypeTuva: path += "WEK3-0x0017000C-999999/"; break;
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: path += "SLAT-0x001E000C-999999/"; break;
    default: break;
  }
  BaseUtils* utils = BaseUtils::Instance();
  // An existing folder is returned untouched, so meta.inf is written only when the folder is first
  // made.
  if (utils->FileExists(path)) return path;
  utils->CreateDirectory(path);
  // The record writes the folder's meta.inf when it goes out of scope.
  OZM::CMetaInfo meta(path);
  switch (platform) {
    case BaseUtils::kPlatformTypeTamsel:
      meta.SetDeviceType("TumbletRanger");
      meta.SetProductId(0x17000C);
      break;
    case BaseUtils::kPlatformTypeTuva:
      meta.SetDeviceType("TumbletRangerPlus");
      meta.SetProductId(0x17000C);
      break;
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima:
      meta.SetDeviceType("FoliantRanger");
      meta.SetProductId(0x1E000C);
      break;
    default: break;
  }
  // This tag is set on every platform, including those that get no device type or product id.
  meta.SetTagString("Type", "ManageInventory");
  return path;
}
