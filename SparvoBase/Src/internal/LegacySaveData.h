// The save data of legacy titles: a "sentinel" file marks a title's data folder as in use from
// entering until a clean exit, when the data is backed up. A sentinel met on entering means
// the title did not leave cleanly: the backup is restored.
#pragma once
#include <glibmm/ustring.h>

#include <SparvoJSON/PlayerID.h>

namespace legacysave {

struct Folders {
  Glib::ustring data;
  Glib::ustring backup;
};

// The player's folders and the all-players' folders of a game.
Folders PlayerFolders(tPlayerID slot, Glib::ustring const& gameId);
Folders AllPlayersFolders(Glib::ustring const& gameId);
// On entering: a sentinel is written; a stale one brings the backup back. Without a backup the
// data is kept (it is the only copy) under a new sentinel.
void Restore(Folders const& folders);
// On a clean exit: the sentinel goes and the data is copied over the backup.
void Backup(Folders const& folders);

}  // namespace legacysave
