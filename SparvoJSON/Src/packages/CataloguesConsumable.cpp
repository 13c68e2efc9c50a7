// Content catalogues: consumables of the running title, and marking one used.
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/Catalogues.h>
#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/MetaInfFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "packages/PackageScan.h"

namespace OZM {

std::vector<Glib::ustring> CConsumable::Get() {
  CSystemData* data = CSystemData::Instance();
  BaseUtils* utils = BaseUtils::Instance();
  const tPlayerID player = data->GetCurrentPlayerID();
  Glib::ustring inventory;  // looked up once a candidate needs it: the lookup creates the folder
  std::vector<Glib::ustring> found;
  SparvoInternal::ForEachSubFolder(data->GetMDLsPath(), [&](Glib::ustring const& folder) {
    if (!SparvoInternal::HoldsLivePackage(folder)) return true;
    CMetaInfo meta(folder);
    if (!meta.IsValid() || !SparvoInternal::IsAddOnOfRunningTitle(meta, "Consumable")) return true;
    if (inventory.empty()) inventory = data->GetManageInventoryPath();
    if (utils->FileExists(inventory + meta.GetPackageId() + ".txt")) return true;  // already used up
    if (SparvoInternal::PlayerMayUse(meta, player)) found.push_back(folder + "/");
    return true;
  });
  return found;
}

void CConsumable::Receive(Glib::ustring folder) {
  CMetaInfFile meta;
  // Only a package's own meta.inf is changed; none is made where there was none.
  const Glib::ustring metaPath = SparvoInternal::WithTrailingSlash(folder) + "meta.inf";
  if (!BaseUtils::Instance()->FileExists(metaPath) || !meta.Open(metaPath.c_str())) return;
  char const* id = meta.GetPackageId();
  const Glib::ustring packageId = id != nullptr ? Glib::ustring(id) : Glib::ustring();

  meta.SetProfileAccess(nullptr, 0);
  meta.Write();

  // The request is named after the package and must land in the inventory folder itself.
  if (!SparvoInternal::IsPlainName(packageId)) return;
  CFileIO request;
  request.Open((CSystemData::Instance()->GetManageInventoryPath() + packageId + ".txt").c_str());
  request.SetStr("Command", "RemoveFromInventory");
  request.SetUInt("ValueConsumed", 100);
  request.Write();
}

}  // namespace OZM
