// The tests shared by the package scans.
#include "packages/PackageScan.h"

#include <cstdint>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>

namespace SparvoInternal {

namespace {
// Trampoline for EnumFolder. userData is the std::function passed by ForEachSubFolder; its true
// becomes 1 (go on) and its false becomes 0 (stop).
unsigned char VisitFolder(Glib::ustring const& path, void* userData) {
  auto const* visit = static_cast<std::function<bool(Glib::ustring const&)> const*>(userData);
  return (*visit)(path) ? 1 : 0;
}
}  // namespace

void ForEachSubFolder(Glib::ustring const& folder, std::function<bool(Glib::ustring const&)> const& visit) {
  // EnumFolder takes a plain void*, so constness is cast away here and restored in VisitFolder.
  BaseUtils::Instance()->EnumFolder(folder, VisitFolder, BaseUtils::kSelectFolders,
                                    const_cast<std::function<bool(Glib::ustring const&)>*>(&visit));
}

bool HoldsLivePackage(Glib::ustring const& folder) {
  BaseUtils* utils = BaseUtils::Instance();
  const Glib::ustring base = WithTrailingSlash(folder);
  // Example: "pkgs/a" is live when "pkgs/a/meta.inf" exists and "pkgs/a/doom" does not.
  return !utils->FileExists(base + "doom") && utils->FileExists(base + "meta.inf");
}

bool IsAddOnOfRunningTitle(OZM::CMetaInfo const& meta, char const* kind) {
  if (meta.GetTagString("Type") != kind) return false;
  return meta.GetProductId() == CSystemData::Instance()->GetCurrentGameProductID();
}

bool PlayerMayUse(OZM::CMetaInfo const& meta, tPlayerID player) {
  // DeviceAccess 1 opens the package to every player without consulting the list.
  if (meta.GetDeviceAccess() == 1) return true;
  // The file's numbers are 32 bits; the player is compared as such.
  const unsigned long slot = static_cast<uint32_t>(player);
  for (unsigned long item : meta.GetTagIntList("ProfileAccess")) {
    if (item == slot) return true;
  }
  return false;
}

}  // namespace SparvoInternal
