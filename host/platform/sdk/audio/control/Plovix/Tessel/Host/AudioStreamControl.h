// Host only: the audio service stand-in's streams (the render-callback form of StartAudio).
// Manual mode (the default) calls a stream's callback only when a test pumps it, on the
// test's thread; threaded mode gives each stream an audio thread of its own.
#pragma once
#include <cstdint>
#include <vector>
#include "Plovix/Tessel/AudioMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct AudioStreamStart {
  tAudioID id;
  tAudioHeader header;
  bool nullBuffer;
  unsigned volume;
  unsigned priority;
  int pan;
  const IEventListener* listener;
  tAudioPayload payload;
  tAudioOptionsFlags flags;
};

// The starts, in order; the newest 1000 are kept.
TESSEL_API std::vector<AudioStreamStart> AudioStreamStarts();
// Runs the newest playing stream's callback once with `frames` zeroed stereo frames on the
// calling thread and keeps what it wrote; its answer, or -1 when no stream plays. An answer
// of 0 ends the stream.
TESSEL_API int PumpAudioStream(unsigned frames = 1024);
// Streams started from now on run on an audio thread that calls back with `frames` frames
// every frames / rate seconds of real time, divided by `speedup`.
TESSEL_API void SetAudioStreamThreaded(bool threaded, unsigned frames = 1024, unsigned speedup = 1);
// Every frame the callbacks produced (interleaved left, right) and every answer, in order.
TESSEL_API std::vector<int16_t> CapturedAudioStream();
TESSEL_API std::vector<int> AudioStreamAnswers();
TESSEL_API void ClearCapturedAudioStream();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
