// Sound table entries: each finds the movie's hub and its sound object.
#include "library/SIInterface.h"
#include "sound/SoundObject.h"

namespace {
// Returns the sound object of the movie's hub, or null. Each entry below gives its own fallback
// value when this is null.
SoundObject* SoundOf(MM_Object* movie) {
  SIInterface* hub = SIInterface::FromMovie(movie);
  return hub != nullptr ? hub->mSoundObject : nullptr;
}
}  // namespace

// Caching is not offered, so this request always fails with -1.
short SIInterface::SI_CacheSound(MM_Object*, void*, unsigned long, unsigned long*) { return -1; }

void* SIInterface::SI_CreateSoundDecompressor(MM_Object* movie, FI_StreamSoundInfo* info, unsigned long flags) {
  SoundObject* s = SoundOf(movie);
  // With no sound object the caller gets a null decompressor.
  return s != nullptr ? s->CreateSoundDecompressor(info, flags) : nullptr;
}

void SIInterface::SI_CloseStreamSoundDevice(MM_Object* movie) {
  if (SoundObject* s = SoundOf(movie)) s->CloseStreamSoundDevice();
}

long SIInterface::SI_DecompressSound(MM_Object* movie, void* instance, void* out, unsigned long frames) {
  SoundObject* s = SoundOf(movie);
  // Failure here is -1, unlike the short entries in this file, which report 0.
  return s != nullptr ? s->DecompressSound(instance, out, frames) : -1;
}

void SIInterface::SI_DestroySoundDecompressor(MM_Object* movie, void* instance) {
  if (SoundObject* s = SoundOf(movie)) s->DestroySoundDecompressor(instance);
}

// Since SI_CacheSound never caches anything, there is nothing here to free.
void SIInterface::SI_FreeCachedSound(MM_Object*, unsigned long) {}

short SIInterface::SI_OpenStreamSoundDevice(MM_Object* movie) {
  SoundObject* s = SoundOf(movie);
  // Reports 0 when the movie has no sound object.
  return s != nullptr ? s->OpenStreamSoundDevice() : 0;
}

short SIInterface::SI_PlaySound(MM_Object* movie, void* data, unsigned long length, unsigned long loops) {
  SoundObject* s = SoundOf(movie);
  return s != nullptr ? s->PlaySound(data, length, loops) : 0;
}

// With no cache, playing a cached sound always reports 0.
short SIInterface::SI_PlayCachedSound(MM_Object*, unsigned long, unsigned long) { return 0; }

short SIInterface::SI_PlayStreamSoundBuffer(MM_Object* movie, void* data) {
  SoundObject* s = SoundOf(movie);
  return s != nullptr ? s->PlayStreamSoundBuffer(data) : 0;
}

short SIInterface::SI_SetupSoundDecompressor(MM_Object* movie, void* instance, FI_StreamSoundDecompressorInfo* setup) {
  SoundObject* s = SoundOf(movie);
  return s != nullptr ? s->SetupSoundDecompressor(instance, setup) : 0;
}

// Stop, pause and resume do nothing when the movie has no sound object.
void SIInterface::SI_StopSound(MM_Object* movie) {
  if (SoundObject* s = SoundOf(movie)) s->StopSound();
}

void SIInterface::SI_PauseSound(MM_Object* movie) {
  if (SoundObject* s = SoundOf(movie)) s->PauseSound();
}

void SIInterface::SI_ResumeSound(MM_Object* movie) {
  if (SoundObject* s = SoundOf(movie)) s->ResumeSound();
}
