#include "system/PackageFolder.h"

Glib::ustring CurrentPackageFolder(tPlayerID player) {
  CSystemData* data = CSystemData::Instance();
  const Glib::ustring id = data->GetCurrentGamePackageID();
  // The getter refuses every other id that is not a folder name, but takes "." as the player's
  // own folder, which only an absent or empty id may name.
  if (id.raw() == ".") return Glib::ustring();
  return data->GetLocalDataPath(player, id);
}
