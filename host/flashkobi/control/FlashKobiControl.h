// Host only: what the player's library stand-in answers, set by tests, and the plug-ins'
// notifications fired and counted.
#pragma once
#include "FlashKobi.h"

namespace FlashKobiHost {
// The buffer FlashKobi::GetCurrentBuffer() returns from now on (null at start).
FLASHKOBI_API void SetCurrentBuffer(unsigned char* buffer);

// Call the latest registered exit or resume callback with its data; false when none is.
FLASHKOBI_API bool FireExit();
FLASHKOBI_API bool FireResume();
FLASHKOBI_API int ExitRegistrations();
FLASHKOBI_API int ResumeRegistrations();
FLASHKOBI_API int OrientationNotifications();
// Forget every registration and count.
FLASHKOBI_API void ResetNotifications();
}  // namespace FlashKobiHost
