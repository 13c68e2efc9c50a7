// Test control of the player's library stand-in: set the frame buffer, fire the registered
// notifications, read the counts of registrations and orientation notices.
#pragma once
#include "FlashKobi.h"

namespace FlashKobi {
namespace Host {

// The buffer GetCurrentBuffer() returns from now on (null at start).
FLASHKOBI_API void SetCurrentBuffer(unsigned char* buffer);

// Call the latest registered callback with its data; false when none is registered.
FLASHKOBI_API bool FireExit();
FLASHKOBI_API bool FireResume();
FLASHKOBI_API int ExitRegistrations();
FLASHKOBI_API int ResumeRegistrations();
FLASHKOBI_API int OrientationNotifications();
// Forget every registration and count.
FLASHKOBI_API void Reset();

}  // namespace Host
}  // namespace FlashKobi
