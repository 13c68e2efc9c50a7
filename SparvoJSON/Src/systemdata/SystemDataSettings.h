// The two settings the system data reads on nearly every call (the current player and the
// locale), read through a fresh settings object only when the settings file has changed.
#pragma once
#include <glibmm/ustring.h>
#include <sys/types.h>
#include <ctime>
#include <mutex>

#include <SparvoJSON/PlayerID.h>

namespace SparvoInternal {

class SettingsSnapshot {
 public:
  tPlayerID CurrentPlayer();
  Glib::ustring Locale();

 private:
  // What stat tells about the file; equal identities mean equal contents once the file
  // is older than the file system's timestamp granularity (see Refresh).
  struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {0, 0};
    timespec changed = {0, 0};
  };

  void Refresh();
  static bool Same(Identity const& a, Identity const& b);

  // A fresh settings object per call shared nothing between threads; the snapshot is
  // shared, so it is guarded.
  std::recursive_mutex mLock;  // re-entered if reading the settings reports through Assert
  bool mLoaded = false;
  Identity mIdentity;
  timespec mReadAt = {0, 0};  // the clock when the identity was taken
  tPlayerID mPlayer = kPlayerID_NOTSET;
  Glib::ustring mLocale;
};

// Hands a locale code just set through OZM::CSystem::SetLocale to the system data, whose
// cached locale and language packs follow every locale set in the settings.
void HandOffLocaleCode(Glib::ustring const& code);

}  // namespace SparvoInternal
