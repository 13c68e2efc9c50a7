// What trailer and theme packs share: whether a package in the downloads folder is offered
// to the current player on this device.
#pragma once
#include <glibmm/ustring.h>

#include <SparvoJSON/PlayerID.h>

namespace OZM {
class CMetaInfo;
}

namespace content {

// The folder holds no "doom" entry and has a "meta.inf".
bool IsInstalledPackage(const Glib::ustring& folder);
// The "LocaleExclude" list does not hold the locale code (exact comparison).
bool LocaleAllowed(const OZM::CMetaInfo& meta, const Glib::ustring& locale);
// Device access 1, or else a non-empty profile-access list that holds the player.
bool PlayerAllowed(const OZM::CMetaInfo& meta, tPlayerID player);

}  // namespace content
