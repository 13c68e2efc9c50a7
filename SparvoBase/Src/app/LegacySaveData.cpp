// Legacy save data: sentinel, restore and backup (see LegacySaveData.h).
#include "internal/LegacySaveData.h"

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"

using namespace Plovix::Tessel;

namespace legacysave {

namespace {
// The text up to the last occurrence of the game id (all of it without one), then
// "Backup/<game>/".
Glib::ustring BackupOf(Glib::ustring const& text, Glib::ustring const& gameId) {
  // The search is done on raw bytes. With "/d/P1/Game/" and id "Game" the result is
  // "/d/P1/Backup/Game/". An empty id keeps the whole text, giving "/d/P1/Game/Backup//".
  const std::string::size_type at = gameId.empty() ? std::string::npos : text.raw().rfind(gameId.raw());
  return Glib::ustring(text.raw().substr(0, at)) + "Backup/" + gameId + "/";
}
}  // namespace

Folders PlayerFolders(tPlayerID slot, Glib::ustring const& gameId) {
  CSystemData* system = CSystemData::Instance();
  // The data folder is the slot's game path. The backup sits beside the game folder under the
  // slot's profile path.
  return Folders{system->GetDataProfileGamePath(slot), BackupOf(system->GetDataProfilePath(slot), gameId)};
}

Folders AllPlayersFolders(Glib::ustring const& gameId) {
  CSystemData* system = CSystemData::Instance();
  // This is the same layout as for one slot, but under the shared "Local/All/" folder.
  return Folders{system->GetDataGamePath(), BackupOf(system->GetDataPath() + "Local/All/", gameId)};
}

void Restore(Folders const& folders) {
  BaseUtils* utils = BaseUtils::Instance();
  if (!utils->FileExists(folders.data)) return;
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlNoteable, "%s: restore? %s <-- %s\n", "PushEnterApp", folders.data.c_str(),
                 folders.backup.c_str());
  const Glib::ustring sentinel = folders.data + "sentinel";
  // Backup deletes the sentinel. So when none is found here, no Restore has run since the last
  // Backup, and the data is kept and a sentinel is written. When one is found, the data was used
  // without a later Backup and is replaced from the backup if there is one.
  if (!utils->FileExists(sentinel)) {
    utils->WriteChecksum(sentinel, 0);
    return;
  }
  if (utils->FileExists(folders.backup)) {
    // The data folder is removed before the copy, so files missing from the backup do not survive.
    utils->RM(folders.data);
    utils->RecursiveCopy(folders.backup, folders.data);
    utils->WriteChecksum(sentinel, 0);
    debug.DebugOut(kDbgLvlNoteable, "Sentinel restored %s from %s\n", folders.data.c_str(), folders.backup.c_str());
  } else {
    utils->WriteChecksum(sentinel, 0);
    debug.DebugOut(kDbgLvlNoteable, "Sentinel destroyed %s, no backup\n", folders.data.c_str());
  }
}

void Backup(Folders const& folders) {
  BaseUtils* utils = BaseUtils::Instance();
  if (!utils->FileExists(folders.data)) return;
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlNoteable, "%s: backup %s --> %s\n", "ExitPopUnloadApp", folders.data.c_str(),
                 folders.backup.c_str());
  // The sentinel is deleted before the copy, so the backup never holds one and the next Restore
  // sees the data as backed up.
  utils->RM(folders.data + "sentinel");
  utils->RecursiveCopy(folders.data, folders.backup);
}

}  // namespace legacysave
