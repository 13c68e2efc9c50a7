#include "systemdata/SystemDataSettings.h"

#include <sys/stat.h>

#include <SparvoJSON/System.h>
#include "pxos/FileSystem.h"
#include "pxos/Rtc.h"

namespace SparvoInternal {

namespace {
const char kSystemSettingsFile[] = "/PX/Bulk/settings.cfg";

// File times are taken from a coarse clock: a change within the same tick as an earlier
// one may keep the time. A file whose times lie this far before our look at it cannot
// change again without getting later times.
const time_t kSettledSeconds = 1;

bool Before(timespec const& a, timespec const& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
}  // namespace

bool SettingsSnapshot::Same(Identity const& a, Identity const& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
         a.changed.tv_nsec == b.changed.tv_nsec;
}

void SettingsSnapshot::Refresh() {
  // The calendar clock through its seam, in whole seconds: a second cut off only makes a
  // file count as settled later.
  const timespec now = {pxos::CalendarTime(), 0};
  Identity identity;
  struct stat st;
  if (pxos::Stat(kSystemSettingsFile, &st) == 0) {
    identity.exists = true;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    identity.changed = st.st_ctim;
  }
  if (mLoaded && Same(identity, mIdentity)) {
    timespec settled = mReadAt;
    settled.tv_sec -= kSettledSeconds;
    if (!identity.exists || (Before(identity.modified, settled) && Before(identity.changed, settled))) return;
  }
  // The identity is taken before the read: a change during the read shows up next time.
  OZM::CSystem settings;
  mPlayer = settings.GetCurrentPlayerID();
  mLocale = settings.GetLocale();
  mIdentity = identity;
  mReadAt = now;
  mLoaded = true;
}

tPlayerID SettingsSnapshot::CurrentPlayer() {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  Refresh();
  return mPlayer;
}

Glib::ustring SettingsSnapshot::Locale() {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  Refresh();
  return mLocale;
}

}  // namespace SparvoInternal
