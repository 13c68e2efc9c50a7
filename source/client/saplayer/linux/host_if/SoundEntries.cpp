// Sound table entries (not built yet: each answers its failure value).
#include "SIInterface.h"

// Caching answers -1 and leaves the cached sound's number unwritten.
short SIInterface::SI_CacheSound(MM_Object*, void*, unsigned long, unsigned long*) { return -1; }
// No decompressor is made: the answer is null.
void* SIInterface::SI_CreateSoundDecompressor(MM_Object*, FI_StreamSoundInfo*, unsigned long) { return nullptr; }
void SIInterface::SI_CloseStreamSoundDevice(MM_Object*) {}
// Decompressing answers -1 as a long and writes no samples.
long SIInterface::SI_DecompressSound(MM_Object*, void*, void*, unsigned long) { return -1; }
void SIInterface::SI_DestroySoundDecompressor(MM_Object*, void*) {}
void SIInterface::SI_FreeCachedSound(MM_Object*, unsigned long) {}
// Opening the stream device answers 0, and the play entries below answer 0 as well.
short SIInterface::SI_OpenStreamSoundDevice(MM_Object*) { return 0; }
short SIInterface::SI_PlaySound(MM_Object*, void*, unsigned long, unsigned long) { return 0; }
short SIInterface::SI_PlayCachedSound(MM_Object*, unsigned long, unsigned long) { return 0; }
short SIInterface::SI_PlayStreamSoundBuffer(MM_Object*, void*) { return 0; }
short SIInterface::SI_SetupSoundDecompressor(MM_Object*, void*, FI_StreamSoundDecompressorInfo*) { return 0; }
// Stop, pause and resume have no effect.
void SIInterface::SI_StopSound(MM_Object*) {}
void SIInterface::SI_PauseSound(MM_Object*) {}
void SIInterface::SI_ResumeSound(MM_Object*) {}
