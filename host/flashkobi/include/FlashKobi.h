// The outside media player's own library, as far as the platform layer and the extension
// plug-ins call it.
#pragma once

#define FLASHKOBI_API __attribute__((visibility("default")))

class FLASHKOBI_API FlashKobi {
 public:
  // The player's current frame buffer, or null.
  static unsigned char* GetCurrentBuffer();
  // The player's exit and resume notifications; each registration replaces the previous one
  // of its kind.
  static void RegisterNotifyOnExit(void (*callback)(void*), void* data);
  static void RegisterNotifyOnResume(void (*callback)(void*), void* data);
  // Tells the player that the screen orientation may have changed.
  static void NotifyOnOrientation();
};
