// PX.CPlayerProfile: one player slot's profile, fixed when the instance is made. The native
// object owns the outside library's grade-range profile and deletes it as what it is.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include "PluginInterface.h"

class CPlayerProfile2;

class PlayerProfilePlugin {
 public:
  PlayerProfilePlugin() = default;
  ~PlayerProfilePlugin();
  PlayerProfilePlugin(const PlayerProfilePlugin&) = delete;
  PlayerProfilePlugin& operator=(const PlayerProfilePlugin&) = delete;

  // The slot the constructor's argument (or the settings' current player) names: -3 the
  // current player, anything else outside 0 to 3 the guest slot 3.
  static tPlayerID SlotFor(FnInfo* fn);

  CPlayerProfile2* Profile() const { return mProfile; }

  // Hooks.
  static void Constructor(FnInfo* fn);  // optional argument: player id
  static void Destructor(FnInfo* fn);

  static void __resolve(FnInfo* fn);  // class function: player, grade and dialog names
  static void GetName(FnInfo* fn);
  static void SetName(FnInfo* fn);
  static void GetGrade(FnInfo* fn);
  static void SetGrade(FnInfo* fn);
  static void GetGradeRange(FnInfo* fn);  // {minGrade, maxGrade}
  static void SetGradeRange(FnInfo* fn);  // SetGradeRange(minimum, maximum)
  static void GetTheme(FnInfo* fn);
  static void SetTheme(FnInfo* fn);
  static void GetProfilePicture(FnInfo* fn);
  static void SetProfilePicture(FnInfo* fn);
  static void Save(FnInfo* fn);
  static void IsValid(FnInfo* fn);
  static void NewProfile(FnInfo* fn);
  static void GetId(FnInfo* fn);
  static void RemoveProfile(FnInfo* fn);
  static void GetBadges(FnInfo* fn);
  static void AddBadge(FnInfo* fn);
  static void GetPetOnUI(FnInfo* fn);
  static void SetPetOnUI(FnInfo* fn);
  static void GetDialogOption(FnInfo* fn);
  static void SetDialogOption(FnInfo* fn);
  static void GetNumLoginsSinceLastConnect(FnInfo* fn);
  static void SetNumLoginsSinceLastConnect(FnInfo* fn);

 private:
  CPlayerProfile2* mProfile = nullptr;
};
