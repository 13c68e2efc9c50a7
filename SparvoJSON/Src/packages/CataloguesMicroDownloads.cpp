// Content catalogues: micro-downloads of the running title, and the legacy list.
#include <SparvoJSON/Catalogues.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "packages/PackageScan.h"

namespace OZM {

namespace {
// Before the first get the catalogue holds no real player.
const tPlayerID kNoPlayerYet = static_cast<tPlayerID>(4);
}  // namespace

// This constructor builds mPrefix from the running title's id, the other from the given id. Both
// use the micro-download folder and start with no real player.
CMicroDownloads::CMicroDownloads()
    : mFolder(CSystemData::Instance()->GetMDLsPath()),
      mPlayer(kNoPlayerYet),
      mPrefix(CSystemData::Instance()->GetCurrentGameID() + "_") {}

CMicroDownloads::CMicroDownloads(Glib::ustring gameId)
    : mFolder(CSystemData::Instance()->GetMDLsPath()), mPlayer(kNoPlayerYet), mPrefix(gameId + "_") {}

std::vector<Glib::ustring> CMicroDownloads::get(tPlayerID player) {
  mPlayer = player;
  // Cleared on every call, so each result holds only this call's folders. The legacy flag chooses
  // the JSON list over the folder scan.
  mPaths.clear();
  if (CSystemData::Instance()->GetKobiLegacyFlag())
    ReadLegacyList();
  else
    ScanFolder();
  return mPaths;
}

void CMicroDownloads::AddPath(Glib::ustring const& path) { mPaths.push_back(path); }

void CMicroDownloads::ScanFolder() {
  SparvoInternal::ForEachSubFolder(mFolder, [this](Glib::ustring const& folder) {
    if (!SparvoInternal::HoldsLivePackage(folder)) return true;
    CMetaInfo meta(folder);
    // "Type" must be exactly "MicroDownload" and "ProductID" must be the running title's, besides
    // the live-package and player tests.
    if (meta.IsValid() && SparvoInternal::IsAddOnOfRunningTitle(meta, "MicroDownload") &&
        SparvoInternal::PlayerMayUse(meta, mPlayer)) {
      AddPath(folder);
    }
    return true;
  });
}

void CMicroDownloads::ReadLegacyList() {
  Plovix::Tessel::CDebugMPI debug(0);
  // The list lives in the micro-download folder itself. Its entries are taken as given, with no
  // meta.inf, doom or player check.
  const Glib::ustring path = mFolder + "mdls.json";
  CJSonFile list(path, 0);
  if (list.Load() != 0) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "Failed to load JSON file: %s\n", path.c_str());
    return;
  }
  Value const& root = list.mRoot;
  if (!root.isObject()) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "ERROR: The JSON file is not in the expected format: %s\n",
                   path.c_str());
    return;
  }
  // The key is the game id upper-cased, so an id "abc" looks up "ABC".
  const Glib::ustring member = CSystemData::Instance()->GetCurrentGameID().uppercase();
  if (!root.isMember(member)) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "ERROR: No key named \"%s\" in the json file: %s\n", member.c_str(),
                   path.c_str());
    return;
  }
  Value const& folders = root[member];
  // Anything but a list of names is no list of this title's micro-downloads.
  if (!folders.isArray()) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "ERROR: The JSON file is not in the expected format: %s\n",
                   path.c_str());
    return;
  }
  const Value::ArrayIndex count = folders.size();
  for (Value::ArrayIndex i = 0; i < count; ++i) {
    // Non-string entries are skipped, and each name is appended to the folder path, so "m1"
    // becomes mFolder + "m1".
    if (folders[i].isString()) AddPath(mFolder + folders[i].asString());
  }
}

}  // namespace OZM
