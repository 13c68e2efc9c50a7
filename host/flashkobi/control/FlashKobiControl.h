// Host only: what the player's library stand-in answers, set by tests.
#pragma once
#include "FlashKobi.h"

namespace FlashKobiHost {
// The buffer FlashKobi::GetCurrentBuffer() returns from now on (null at start).
FLASHKOBI_API void SetCurrentBuffer(unsigned char* buffer);
}  // namespace FlashKobiHost
