// Content catalogues: program folders and avatar packages.
#include <SparvoJSON/Catalogues.h>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "packages/PackageScan.h"

namespace OZM {

CApps::CApps() {}

// Collects every sub-folder of the program files folder, then of the cartridge folder, in that
// order. The callback always returns true, so neither walk stops early. No package test is made
// here.
std::vector<Glib::ustring> CApps::get() {
  Plovix::Tessel::CDebugMPI debug(0);
  CSystemData* data = CSystemData::Instance();
  auto add = [&](Glib::ustring const& folder) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "folder name while getting apps is : %s \n", folder.c_str());
    AddPath(folder);
    return true;
  };
  SparvoInternal::ForEachSubFolder(data->GetProgramFilesPath(), add);
  SparvoInternal::ForEachSubFolder(data->GetCartPath(), add);
  return mPaths;
}

void CApps::AddPath(Glib::ustring const& path) { mPaths.push_back(path); }

// mPlayer stays unset until get names a player. A missing avatars folder is reported through
// Assert.
CAvatars::CAvatars() : mFolder(CSystemData::Instance()->GetAvatarsPath()), mPlayer(kPlayerID_NOTSET) {
  BaseUtils* utils = BaseUtils::Instance();
  if (!utils->FileExists(mFolder)) {
    utils->Assert(false, "SparvoJSON/Src/Catalogues", __LINE__, "MDLs not available for this profile");
  }
}

std::vector<Glib::ustring> CAvatars::get(tPlayerID player) {
  // Stored before the walk because the callback reads mPlayer. A folder is kept only when it has
  // meta.inf and no doom marker, its metadata is valid, and the player may use it.
  mPlayer = player;
  Plovix::Tessel::CDebugMPI debug(0);
  SparvoInternal::ForEachSubFolder(mFolder, [&](Glib::ustring const& folder) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "folder name while getting avatars is : %s \n", folder.c_str());
    if (!SparvoInternal::HoldsLivePackage(folder)) return true;
    CMetaInfo meta(folder);
    if (meta.IsValid() && SparvoInternal::PlayerMayUse(meta, mPlayer)) AddPath(folder);
    return true;
  });
  return mPaths;
}

void CAvatars::AddPath(Glib::ustring const& path) { mPaths.push_back(path); }

}  // namespace OZM
