// Where a player slot's profile files lie, shared by the units of OZM::CPlayerProfile.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <glibmm/ustring.h>

namespace OZM {
namespace ProfileFiles {

const unsigned short kDebugModule = 641;

// The slot's local data folder (created when missing), ending in "/".
Glib::ustring Folder(tPlayerID slot);
Glib::ustring SharedPath(tPlayerID slot);   // profile.dsc
Glib::ustring PrivatePath(tPlayerID slot);  // profile_private.dsc
// The files hold 32-bit numbers: a wider value is refused rather than cut.
bool FitsU32(unsigned long value);

}  // namespace ProfileFiles
}  // namespace OZM
