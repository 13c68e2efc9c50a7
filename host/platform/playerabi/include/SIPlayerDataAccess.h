// The player's data-access callbacks: how the layer answers shared-object requests.
#pragma once
#include "SIPlayerInterface.h"

// Result codes of a shared-object request.
enum SI_PersistentResult {
  kSIPersistentSizeFailed = 0,
  kSIPersistentSizeKnown = 1,
  kSIPersistentData = 2,
  kSIPersistentReadFailed = 3,
  kSIPersistentWritten = 4,
  kSIPersistentWriteFailed = 5,
};

// Word 4 of the player's callback tables points to this table.
struct SI_DataAccessCallbacks {
  void (*Result)(SI_PlayerObject* player, unsigned long requestId, unsigned long size, int code);
};
