// Player profile: the player's own choices in the private profile file.
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/PlayerProfile.h>
#include <SparvoJSON/ProfileDscFile.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "records/PlayerProfileFiles.h"

namespace OZM {

namespace {

const unsigned long kPlayerProfileLocalAllOnes = 0xFFFFFFFFul;

// The fallback is used only when there is no file or no key; a key holding a non-number gives
// whatever GetUInt returns.
unsigned long NumberOr(CProfileDscFile const* file, char const* key, unsigned long fallback) {
  if (file == nullptr || !file->HasKey(key)) return fallback;
  return file->GetUInt(key);
}

// A key that is present but yields no text gives the empty string, not the fallback.
Glib::ustring TextOr(CProfileDscFile const* file, char const* key, Glib::ustring const& fallback) {
  if (file == nullptr || !file->HasKey(key)) return fallback;
  char const* text = file->GetStr(key);
  return text != nullptr ? Glib::ustring(text) : Glib::ustring();
}

}  // namespace

unsigned long CPlayerProfile::GetU32ByName_Local(Glib::ustring const& key, unsigned long fallback) {
  return NumberOr(Local(), key.c_str(), fallback);
}

bool CPlayerProfile::SetU32ByName_Local(Glib::ustring const& key, unsigned long value) {
  CProfileDscFile* file = Local();
  // Values above 32 bits are refused rather than cut.
  return file != nullptr && ProfileFiles::FitsU32(value) &&
         file->SetUInt(key.c_str(), static_cast<unsigned int>(value));
}

Glib::ustring CPlayerProfile::GetStringByName_Local(Glib::ustring const& key, Glib::ustring const& fallback) {
  return TextOr(Local(), key.c_str(), fallback);
}

bool CPlayerProfile::SetStringByName_Local(Glib::ustring const& key, Glib::ustring const& value) {
  CProfileDscFile* file = Local();
  return file != nullptr && file->SetStr(key.c_str(), value.c_str());
}

Glib::ustring CPlayerProfile::GetTheme() { return GetStringByName_Local(kPlayerProfileKey_Theme, ""); }
bool CPlayerProfile::SetTheme(Glib::ustring const& theme) {
  return SetStringByName_Local(kPlayerProfileKey_Theme, theme);
}

Glib::ustring CPlayerProfile::GetProfilePicture() {
  const Glib::ustring picture = GetStringByName_Local(kPlayerProfileKey_ProfilePicture, "");
  Plovix::Tessel::CDebugMPI debug(ProfileFiles::kDebugModule);
  // Each call logs the picture at the verbose level.
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "GetProfilePicture: %s\n", picture.c_str());
  return picture;
}

bool CPlayerProfile::SetProfilePicture(Glib::ustring const& picture) {
  return SetStringByName_Local(kPlayerProfileKey_ProfilePicture, picture);
}

tDialogOption CPlayerProfile::GetDialogOption() {
  // Without a stored value every dialog option is on.
  return static_cast<tDialogOption>(GetU32ByName_Local(kPlayerProfileKey_DialogOption, kDialogOptionAllOn));
}

bool CPlayerProfile::SetDialogOption(tDialogOption option) {
  return SetU32ByName_Local(kPlayerProfileKey_DialogOption, static_cast<unsigned long>(option));
}

// The pet is shown unless a stored 0 says otherwise.
bool CPlayerProfile::GetPetOnUI() { return GetU32ByName_Local(kPlayerProfileKey_PetOnUI, 1) != 0; }
bool CPlayerProfile::SetPetOnUI(unsigned char shown) { return SetU32ByName_Local(kPlayerProfileKey_PetOnUI, shown); }

unsigned long CPlayerProfile::GetBadges() { return GetU32ByName_Local(kPlayerProfileKey_Badges, 0); }

bool CPlayerProfile::AddBadge(unsigned long badgeId) {
  // A count that is not a number reads as all ones and so starts again at 0.
  const unsigned long count = GetBadges();
  bool stored = false;
  if (CProfileDscFile* file = Local()) {
    // With no stored count, GetBadges gives 0 and the first badge stores 1; a stored all ones
    // wraps to 0 through the 32-bit cast.
    stored = SetU32ByName_Local(kPlayerProfileKey_Badges, static_cast<uint32_t>(count + 1));
    // Writes the private file at once; its result is not checked and does not change what is
    // returned.
    file->Write();
  }
  CLogFile* log = CLogFile::Instance();
  if (log->IsProfileSet()) {
    // Only the low 16 bits of the id are logged: badge 0x12345 is logged as 0x2345.
    LogData::Sparvo::CAchievementEarned record(static_cast<unsigned short>(badgeId & 0xFFFF));
    log->Append(record);
  }
  // Reports only whether the count was stored; the log entry is appended either way.
  return stored;
}

Glib::ustring CPlayerProfile::GetAvatar() const {
  const Glib::ustring fallback = CSystemData::Instance()->GetDefaultAvatarPath();
  CProfileDscFile* file = Local();
  if (file == nullptr || !file->HasKey("AvatarPath")) return fallback;
  const Glib::ustring stored = TextOr(file, "AvatarPath", "");
  // A stored path whose file no longer exists falls back to the default avatar.
  return BaseUtils::Instance()->FileExists(stored) ? stored : fallback;
}

bool CPlayerProfile::SetAvatar(Glib::ustring const& path) { return SetStringByName_Local("AvatarPath", path); }

Glib::ustring CPlayerProfile::GetBGColorArt() const {
  const Glib::ustring stored = TextOr(Local(), "ColorArt", "");
  // Empty unless a path is stored and its file exists; there is no default art.
  return !stored.empty() && BaseUtils::Instance()->FileExists(stored) ? stored : Glib::ustring();
}

bool CPlayerProfile::SetBGColorArt(Glib::ustring const& path) { return SetStringByName_Local("ColorArt", path); }

Glib::ustring CPlayerProfile::GetLastGame() { return GetStringByName_Local("LastGamePlayed", ""); }
bool CPlayerProfile::SetLastGame(Glib::ustring const& title) { return SetStringByName_Local("LastGamePlayed", title); }

unsigned long CPlayerProfile::GetLastSBShown() const {
  CProfileDscFile const* file = Local();
  // No private file gives 0, a missing key gives all ones, 4294967295.
  return file != nullptr ? NumberOr(file, "LastSBShown", kPlayerProfileLocalAllOnes) : 0;
}

bool CPlayerProfile::SetLastSBShown(unsigned long value) {
  // Logs the deprecation warning, then stores like any other number.
  Deprecated("bool OZM::CPlayerProfile::SetLastSBShown(unsigned long)");
  return SetU32ByName_Local("LastSBShown", value);
}

}  // namespace OZM
