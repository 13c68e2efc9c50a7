// Player ids shared by the settings, the folder getters and the usage log.
#pragma once
#include <cstdint>

enum tPlayerID : int32_t {
  kPlayerID_0 = 0,
  kPlayerID_1 = 1,
  kPlayerID_2 = 2,
  kPlayerID_GUEST = 3,
  kPlayerID_NOTSET = -1,   // no player; also what an absent "CurrProfile" reads as
  kPlayerID_ALL = -2,      // shared folders named "All"
  kPlayerID_CURRENT = -3,  // the player selected in the settings file
};
