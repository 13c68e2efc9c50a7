// The outside media player's own library, as far as the platform layer calls it.
#pragma once

#define FLASHKOBI_API __attribute__((visibility("default")))

class FLASHKOBI_API FlashKobi {
 public:
  // The player's current frame buffer, or null.
  static unsigned char* GetCurrentBuffer();
};
