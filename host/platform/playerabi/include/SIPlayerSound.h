// The player's sound records, its sound callbacks, and the entries of the MPEG-audio
// decompressor library it names.
#pragma once
#include "SIPlayerInterface.h"

// Rate code (1 5512, 2 11025, 3 22050, 4 44100, 5 8000, 6 16000, 7 32000 Hz), sample-size
// code (1 8-bit, 2 16-bit), channel code (1 mono, 2 stereo).
struct FI_StreamSoundInfo {
  unsigned short rateCode;
  unsigned short sampleSizeCode;
  unsigned short channelCode;
};

// What a decompressor instance decodes: the data, its length, then 0 and 1.
struct FI_StreamSoundDecompressorInfo {
  const void* data;
  unsigned long length;
  unsigned long zero;
  unsigned long one;
};

// Word 7 of the player's callback tables points to this table.
struct SI_SoundCallbacks {
  void* unused0;
  void (*StreamFormat)(SI_PlayerObject* player, FI_StreamSoundInfo* format, unsigned long* bufferBytes);
  void (*BufferPlayed)(SI_PlayerObject* player);
  void* unused3;
  void (*EventSoundState)(SI_PlayerObject* player, int state);  // 0 started, 1 finished
};
enum { kSIEventSoundStarted = 0, kSIEventSoundFinished = 1 };

// The decompressor library's entries, looked up by these names.
extern "C" {
typedef void* (*DI_CreateSoundDecompressorFn)(FI_StreamSoundInfo* format, unsigned long flags);
typedef long (*DI_DecompressSoundFn)(void* instance, void* out, unsigned long frames);
typedef short (*DI_SetupSoundDecompressorFn)(void* instance, FI_StreamSoundDecompressorInfo* setup);
typedef void (*DI_DestroySoundDecompressorFn)(void* instance);
}
