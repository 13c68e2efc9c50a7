// BaseUtils: questions about the player profiles.
#include "BaseUtils.h"
#include "PlayerProfile.h"

bool BaseUtils::AreAllPlayerProfilesEmpty() {
  for (int player = kPlayerID_0; player <= kPlayerID_2; ++player) {
    if (!OZM::CPlayerProfile(static_cast<tPlayerID>(player)).GetName().empty()) return false;
  }
  return true;
}
