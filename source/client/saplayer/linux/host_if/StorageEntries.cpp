// Shared-object storage entries (not built yet: each answers its failure value).
#include "SIInterface.h"

// Answers 0 and stores none of the bytes it is handed.
short SIInterface::SI_SetPersistentData(MM_Object*, const char*, const char*, const unsigned char*, unsigned long,
                                        unsigned long) {
  return 0;
}
// Every stored item reports size 0.
short SIInterface::SI_GetPersistentDataSize(MM_Object*, const char*, const char*, unsigned long) { return 0; }
// Answers 0 and copies nothing into the caller's buffer.
short SIInterface::SI_GetPersistentData(MM_Object*, const char*, const char*, unsigned char*, unsigned long,
                                        unsigned long) {
  return 0;
}
// Answers 0 and leaves the maximum unwritten.
short SIInterface::SI_GetMaxPersistentStorage(MM_Object*, const char*, unsigned long*) { return 0; }
void SIInterface::SI_CancelSharedObjectRequest(MM_Object*, unsigned long) {}
