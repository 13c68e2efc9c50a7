// Base decompressor: keeps the sound record, the subclass parses.
#include "sound/SoundDecomp.h"

int CSoundDecomp::Setup(CSound* sound, bool flag) {
  mSound = sound;
  mData = sound != nullptr ? sound->data : nullptr;
  return SetupSelf(sound, flag);
}

long CSoundDecomp::Decompress(short*, long) { return 0; }
int CSoundDecomp::SetupSelf(CSound*, bool) { return 0; }
