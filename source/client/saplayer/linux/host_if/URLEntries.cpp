// URL stream entries (not built yet: each answers its failure value).
#include "SIInterface.h"

// Both the URL request and the stream opening answer 0.
short SIInterface::SI_GetURL(MM_Object*, FI_GetURLCallInfo*) { return 0; }
short SIInterface::SI_OpenURLStream(MM_Object*, FI_URLStreamInfo*, unsigned short) { return 0; }
// Buffers handed in are neither read nor filled.
void SIInterface::SI_LoadURLStreamBuffer(MM_Object*, unsigned short, FI_NetworkBufferInfo*) {}
void SIInterface::SI_CancelURLStream(MM_Object*, unsigned short) {}
short SIInterface::SI_SeekURLStreamFLV(MM_Object*, unsigned short, unsigned int, FI_NetworkBufferInfo*) { return 0; }
// The bytes loaded for any stream number are 0.
unsigned long SIInterface::SI_FLVGetBytesLoaded(MM_Object*, unsigned short) { return 0; }
