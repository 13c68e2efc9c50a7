// The tests shared by the package scans (create-your-own activities and the catalogues):
// doom marker, meta.inf, kind, running title and player access.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <glibmm/ustring.h>
#include <functional>
#include "baseutils/Paths.h"  // IsPlainName, WithTrailingSlash

namespace OZM {
class CMetaInfo;
}

namespace SparvoInternal {

// Hands each sub-folder of `folder` (folders only, in directory order) to `visit` as the
// folder walk names it; `visit` returns false to end the walk.
void ForEachSubFolder(Glib::ustring const& folder, std::function<bool(Glib::ustring const&)> const& visit);

// The folder holds no "doom" file and does hold a "meta.inf".
bool HoldsLivePackage(Glib::ustring const& folder);

// The package's "Type" text is exactly `kind` and its "ProductID" is the running title's.
bool IsAddOnOfRunningTitle(OZM::CMetaInfo const& meta, char const* kind);

// "DeviceAccess" is 1, or the "ProfileAccess" list holds the player's number.
bool PlayerMayUse(OZM::CMetaInfo const& meta, tPlayerID player);

}  // namespace SparvoInternal
