// The media player's library calls that its extension plug-ins make: the exit and resume
// notifications they register for and the orientation-change notice.
#pragma once

#define FLASHKOBI_API __attribute__((visibility("default")))

namespace FlashKobi {

// Each registration replaces the previous one of its kind.
FLASHKOBI_API void RegisterNotifyOnExit(void (*callback)(void*), void* data);
FLASHKOBI_API void RegisterNotifyOnResume(void (*callback)(void*), void* data);
// Tells the player that the screen orientation may have changed.
FLASHKOBI_API void NotifyOnOrientation();

}  // namespace FlashKobi
