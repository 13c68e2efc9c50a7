// The outside media player's own library, as far as the platform layer and the extension
// plug-ins call it: the frame buffer, the exit and resume notifications a plug-in registers
// for, and the orientation-change notice.
#pragma once

#define FLASHKOBI_API __attribute__((visibility("default")))

namespace FlashKobi {

// The player's current frame buffer, or null.
FLASHKOBI_API unsigned char* GetCurrentBuffer();
// Each registration replaces the previous one of its kind.
FLASHKOBI_API void RegisterNotifyOnExit(void (*callback)(void*), void* data);
FLASHKOBI_API void RegisterNotifyOnResume(void (*callback)(void*), void* data);
// Tells the player that the screen orientation may have changed.
FLASHKOBI_API void NotifyOnOrientation();

}  // namespace FlashKobi
