/*
 * Checks that the theme and trailer scans make on each downloads folder: whether its files mark it
 * as an installed package, then whether its meta info admits the locale and the player.
 */
#include "content/ContentAccess.h"

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/TesselInterface.h>

namespace content {

bool IsInstalledPackage(const Glib::ustring& folder) {
  BaseUtils* utils = BaseUtils::Instance();
  return !utils->FileExists(folder + "/doom") && utils->FileExists(folder + "/meta.inf");
}

bool LocaleAllowed(const OZM::CMetaInfo& meta, const Glib::ustring& locale) {
  for (const Glib::ustring& code : meta.GetTagStringList("LocaleExclude")) {
    if (code == locale) return false;
  }
  return true;
}

bool PlayerAllowed(const OZM::CMetaInfo& meta, tPlayerID player) {
  if (meta.GetDeviceAccess() == 1) return true;
  unsigned long* slots = nullptr;
  const unsigned long count = meta.GetProfileAccess(slots);
  bool allowed = false;
  // A null slot list admits no one, whatever count says. The player is compared after widening
  // through unsigned; with slots {0, 2}, player 2 is allowed.
  for (unsigned long i = 0; slots != nullptr && i < count; ++i) {
    allowed = allowed || slots[i] == static_cast<unsigned long>(static_cast<unsigned>(player));
  }
  if (slots != nullptr) CTesselInterface::Free(slots);
  return allowed;
}

}  // namespace content
