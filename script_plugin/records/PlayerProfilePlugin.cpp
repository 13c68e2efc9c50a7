// PX.CPlayerProfile. Every method but the two grade-range ones works on the data library's
// profile; a missing argument makes a setter do nothing.
#include "records/PlayerProfilePlugin.h"

#include <glibmm/ustring.h>

#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "PlayerProfile2.h"
#include "entry/PluginDebug.h"
#include "records/ScriptResults.h"
#include "values/BaseValue.h"

using records::IntArg;
using records::TrueFalse;

namespace {
// The profile of this script object, or null once the destructor has cleared the native instance.
// The getters store nothing on null; Save, IsValid, RemoveProfile, AddBadge and
// SetNumLoginsSinceLastConnect store false.
CPlayerProfile2* ProfileOf(FnInfo* fn) {
  PlayerProfilePlugin* self = static_cast<PlayerProfilePlugin*>(fn->mNativeInstance);
  return self != nullptr ? self->Profile() : nullptr;
}

// Text is passed as an argument behind "%s", so a percent sign in it is printed rather than read
// as a format.
void Trace(const char* text) { debugMPI_.DebugOut(kPluginTrace, "%s", text); }

// The names __resolve accepts. Several share a value, such as kPlayerID_1, kGrade_1 and
// kDialogOption_allOn, which all resolve to 1.
const struct {
  const char* name;
  int value;
} kNames[] = {
    {"kPlayerID_NOTSET", -1},
    {"kPlayerID_0", 0},
    {"kPlayerID_1", 1},
    {"kPlayerID_2", 2},
    {"kPlayerID_GUEST", 3},
    {"kPlayerID_ALL", -2},
    {"kPlayerID_CURRENT", -3},
    {"kDialogOption_allOn", 1},
    {"kDialogOption_allOff", 0},
    {"kGrade_EarlyPreK", 254},
    {"kGrade_PreK", 255},
    {"kGrade_K", 0},
    {"kGrade_1", 1},
    {"kGrade_2", 2},
    {"kGrade_3", 3},
    {"kGrade_4", 4},
    {"kGrade_5", 5},
    {"kGrade_6", 6},
    {"kGrade_7", 7},
    {"kGrade_8", 8},
};
}  // namespace

PlayerProfilePlugin::~PlayerProfilePlugin() {
  delete mProfile;  // as the class it was made as: the data library's destructor is not virtual
}

tPlayerID PlayerProfilePlugin::SlotFor(FnInfo* fn) {
  // With no argument the slot is the system's current player; an argument is read as an int.
  int player = fn->mArgCount >= 1 ? IntArg(fn, 0) : static_cast<int>(OZM::CSystem().GetCurrentPlayerID());
  // The value -3 is swapped for the settings' current player before the range check, so that
  // answer is checked too.
  if (player == kPlayerID_CURRENT) player = CSystemData::Instance()->GetCurrentPlayerID();
  // The unsigned comparison sends every negative value to the guest slot as well: -1 becomes
  // 4294967295, which is above 3, and 7 is above 3 directly.
  if (static_cast<unsigned>(player) > static_cast<unsigned>(kPlayerID_GUEST)) {
    debugMPI_.DebugOut(kPluginError, "PX.CPlayerProfile constructor passed an invalid value: %d\n", player);
    // An out-of-range value still gives a usable profile, that of the guest slot, with only an
    // error trace.
    player = kPlayerID_GUEST;
  }
  return static_cast<tPlayerID>(player);
}

void PlayerProfilePlugin::Constructor(FnInfo* fn) {
  Trace("PlayerProfilePlugin::Constructor\n");
  // The native instance is stored before the profile is made, and the profile's slot is fixed here
  // for the object's lifetime.
  PlayerProfilePlugin* self = new PlayerProfilePlugin;
  fn->mNativeInstance = self;
  self->mProfile = new CPlayerProfile2(SlotFor(fn));
}

void PlayerProfilePlugin::Destructor(FnInfo* fn) {
  Trace("PlayerProfilePlugin::Destructor\n");
  delete static_cast<PlayerProfilePlugin*>(fn->mNativeInstance);
  // Cleared so that a method reached after destruction finds no profile instead of a freed one.
  fn->mNativeInstance = nullptr;
}

void PlayerProfilePlugin::__resolve(FnInfo* fn) {
  // With no name the call ends in the bad-argument value rather than a search.
  if (fn->mArgCount < 1) return records::StoreBadArgument(fn);
  const Glib::ustring name = records::TextArg(fn, 0);
  for (const auto& entry : kNames) {
    // The first entry whose name matches exactly wins, for example "kGrade_PreK" stores 255.
    if (name == entry.name) return records::StoreInt(fn, entry.value);
  }
  records::StoreBadArgument(fn);
}

void PlayerProfilePlugin::GetName(FnInfo* fn) {
  Trace("PlayerProfilePlugin::getName\n");
  // Without a profile no result is stored, so the script gets whatever the result held before; the
  // same holds for the other getters.
  if (CPlayerProfile2* profile = ProfileOf(fn)) records::StoreString(fn, profile->GetName());
}

void PlayerProfilePlugin::SetName(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::setName\n");
  CPlayerProfile2* profile = ProfileOf(fn);
  // A setter without its argument or without a profile returns before reading anything and stores
  // no result.
  if (fn->mArgCount < 1 || profile == nullptr) return;
  const Glib::ustring name = records::TextArg(fn, 0);
  profile->SetName(name);
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::setName, name = %s\n", name.c_str());
}

void PlayerProfilePlugin::GetGrade(FnInfo* fn) {
  Trace("PlayerProfilePlugin::getGrade\n");
  if (CPlayerProfile2* profile = ProfileOf(fn)) records::StoreInt(fn, static_cast<int>(profile->GetGrade()));
}

void PlayerProfilePlugin::SetGrade(FnInfo* fn) {
  Trace("PlayerProfilePlugin::setGrade\n");
  CPlayerProfile2* profile = ProfileOf(fn);
  if (fn->mArgCount < 1 || profile == nullptr) return;
  const int grade = IntArg(fn, 0);
  // The detour through unsigned keeps 32 bits without sign extension: grade -1 reaches the profile
  // as 4294967295.
  profile->SetGrade(static_cast<unsigned long>(static_cast<unsigned>(grade)));
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::setGrade, grade = %d\n", grade);
}

void PlayerProfilePlugin::GetGradeRange(FnInfo* fn) {
  Trace("PlayerProfilePlugin::getGradeRange\n");
  // False is stored first so a missing profile answers false; the object built below overwrites
  // it.
  records::StoreBool(fn, false);
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  // Starts at zero, so both grades read 0 if GetGradeRange leaves the range as it is.
  tGradeRange range = {0, 0};
  profile->GetGradeRange(range);
  debugMPI_.DebugOut(kPluginTrace, "Setting grade range to : min = %d, max =  %d\n", static_cast<int>(range.minGrade),
                     static_cast<int>(range.maxGrade));
  OZM::Value object(OZM::objectValue);
  object["maxGrade"] = OZM::Value(static_cast<int>(range.maxGrade));
  object["minGrade"] = OZM::Value(static_cast<int>(range.minGrade));
  // The ObjectValue is built over fn->mResult and freed at once, so only what its construction
  // writes into the result outlives it.
  delete new ObjectValue(fn->mExtension, &fn->mResult, object, false);
}

void PlayerProfilePlugin::SetGradeRange(FnInfo* fn) {
  Trace("PlayerProfilePlugin::setGradeRange\n");
  CPlayerProfile2* profile = ProfileOf(fn);
  // Both grades are required; the ints go to the profile without the unsigned detour that SetGrade
  // uses.
  if (fn->mArgCount < 2 || profile == nullptr) return;
  const int minimum = IntArg(fn, 0);
  const int maximum = IntArg(fn, 1);
  profile->SetGradeRange(minimum, maximum);
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::setGradeRange, minGrade = %d maxGrade = %d\n", minimum,
                     maximum);
}

void PlayerProfilePlugin::GetTheme(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  const Glib::ustring theme = profile->GetTheme();
  records::StoreString(fn, theme);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::GetTheme(): %s\n", theme.c_str());
}

void PlayerProfilePlugin::SetTheme(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  // Stays empty when the call is skipped, so the trace then shows "( )".
  Glib::ustring theme;
  if (fn->mArgCount >= 1 && profile != nullptr) {
    theme = records::TextArg(fn, 0);
    profile->SetTheme(theme);
  }
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::SetTheme( %s )\n", theme.c_str());
}

void PlayerProfilePlugin::GetProfilePicture(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  const Glib::ustring picture = profile->GetProfilePicture();
  records::StoreString(fn, picture);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::GetProfilePicture(): %s\n", picture.c_str());
}

void PlayerProfilePlugin::SetProfilePicture(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  Glib::ustring picture;
  if (fn->mArgCount >= 1 && profile != nullptr) {
    picture = records::TextArg(fn, 0);
    profile->SetProfilePicture(picture);
  }
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::SetProfilePicture( %s )\n", picture.c_str());
}

void PlayerProfilePlugin::Save(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  // False without a profile; otherwise the profile's own answer for saving.
  records::StoreBool(fn, profile != nullptr && profile->Save());
}

void PlayerProfilePlugin::IsValid(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  const bool valid = profile != nullptr && profile->IsValid();
  records::StoreBool(fn, valid);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::isValid(): %s\n", TrueFalse(valid));
}

void PlayerProfilePlugin::NewProfile(FnInfo* fn) {
  Trace("PlayerProfilePlugin::newProfile\n");
  CPlayerProfile2* profile = ProfileOf(fn);
  // Nothing is stored when the name or the profile is missing; otherwise the profile's answer for
  // creating the profile is stored.
  if (fn->mArgCount < 1 || profile == nullptr) return;
  const Glib::ustring name = records::TextArg(fn, 0);
  records::StoreBool(fn, profile->NewProfile(name));
  debugMPI_.DebugOut(kPluginInfo, "PlayerProfilePlugin::newProfile, name = %s\n", name.c_str());
}

void PlayerProfilePlugin::GetId(FnInfo* fn) {
  Trace("PlayerProfilePlugin::GetId\n");
  if (CPlayerProfile2* profile = ProfileOf(fn)) records::StoreInt(fn, static_cast<int>(profile->GetId()));
}

void PlayerProfilePlugin::RemoveProfile(FnInfo* fn) {
  Trace("PlayerProfilePlugin::removeProfile\n");
  CPlayerProfile2* profile = ProfileOf(fn);
  records::StoreBool(fn, profile != nullptr && profile->RemoveProfile());
}

void PlayerProfilePlugin::GetBadges(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  const int badges = static_cast<int>(profile->GetBadges());
  records::StoreInt(fn, badges);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::GetBadges(): %d\n", badges);
}

void PlayerProfilePlugin::AddBadge(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  // Unlike the other setters, a missing argument or profile stores false.
  if (fn->mArgCount < 1 || profile == nullptr) return records::StoreBool(fn, false);
  const int id = IntArg(fn, 0);
  // The badge id goes through unsigned, so -1 reaches the profile as 4294967295.
  const bool added = profile->AddBadge(static_cast<unsigned long>(static_cast<unsigned>(id)));
  records::StoreBool(fn, added);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::AddBadge( %d ): %s\n", id, TrueFalse(added));
}

void PlayerProfilePlugin::GetPetOnUI(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  const bool shown = profile->GetPetOnUI();
  records::StoreBool(fn, shown);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::getPetOnUI(): %s\n", TrueFalse(shown));
}

void PlayerProfilePlugin::SetPetOnUI(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  int flag = 0;
  // Both keep their starting values when the call is skipped, so the trace shows 0 and false; no
  // result is stored either way.
  bool done = false;
  if (fn->mArgCount >= 1 && profile != nullptr) {
    flag = IntArg(fn, 0);
    // Only the low 8 bits are passed: 257 becomes 1 and 256 becomes 0, while the trace shows the
    // full value.
    done = profile->SetPetOnUI(static_cast<unsigned char>(flag & 0xFF));
  }
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::setPetOnUI( %d ): %s\n", flag, TrueFalse(done));
}

void PlayerProfilePlugin::GetDialogOption(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  const int option = static_cast<int>(profile->GetDialogOption());
  records::StoreInt(fn, option);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::getDialogOption(): %d\n", option);
}

void PlayerProfilePlugin::SetDialogOption(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (fn->mArgCount < 1 || profile == nullptr) return;
  const int option = IntArg(fn, 0);
  // The int is cast straight to the dialog option type, and the profile's answer is only traced.
  const bool done = profile->SetDialogOption(static_cast<OZM::tDialogOption>(option));
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::setDialogOption( %d ): %s\n", option, TrueFalse(done));
}

void PlayerProfilePlugin::GetNumLoginsSinceLastConnect(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  if (profile == nullptr) return;
  const int count = static_cast<int>(profile->GetNumLoginsSinceLastConnect());
  records::StoreInt(fn, count);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::getNumLoginsSinceLastConnect(): %d\n", count);
}

void PlayerProfilePlugin::SetNumLoginsSinceLastConnect(FnInfo* fn) {
  CPlayerProfile2* profile = ProfileOf(fn);
  // Like AddBadge, a missing argument or profile stores false.
  if (fn->mArgCount < 1 || profile == nullptr) return records::StoreBool(fn, false);
  const int count = IntArg(fn, 0);
  // The count goes through unsigned, so -1 reaches the profile as 4294967295.
  const bool done = profile->SetNumLoginsSinceLastConnect(static_cast<unsigned long>(static_cast<unsigned>(count)));
  records::StoreBool(fn, done);
  debugMPI_.DebugOut(kPluginTrace, "PlayerProfilePlugin::setNumLoginsSinceLastConnect( %d ): %s\n", count,
                     TrueFalse(done));
}
