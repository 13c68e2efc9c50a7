// Host only: scripting and watching the audio service stand-in, for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Plovix/Tessel/AudioMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct AudioStart {
  tAudioID id;
  std::string path;
  unsigned volume;
  unsigned priority;
  int pan;
  const IEventListener* listener;
  tAudioPayload payload;
  tAudioOptionsFlags flags;
};

// How long a sound of that path plays, in virtual ms (0: until FinishAudio). Default 300.
TESSEL_API void SetAudioDuration(const std::string& path, uint64_t msecs);
TESSEL_API void SetDefaultAudioDuration(uint64_t msecs);
// While set, every start fails (-1).
TESSEL_API void FailAudioStarts(bool fail);
// Ends a sound now, as if it had played out.
TESSEL_API void FinishAudio(tAudioID id);
// The starts, in order (failed ones carry kNoAudioID); the newest 1000 are kept, as for the
// StopAudio ids and the equaliser calls.
TESSEL_API std::vector<AudioStart> AudioStarts();
TESSEL_API std::vector<tAudioID> StoppedAudio();  // StopAudio ids, in order
TESSEL_API bool AudioSystemPaused();
TESSEL_API bool AllAudioPaused();
TESSEL_API long PriorityPolicy();  // -1 until set
TESSEL_API std::vector<bool> EqualizerCalls();
TESSEL_API void ResetAudio();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
