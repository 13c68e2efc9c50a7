// The audio service stand-in's streams: render callbacks called by a test or an audio thread.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "Plovix/Tessel/Host/BoundedRecord.h"

namespace Plovix {
namespace Tessel {
namespace Host {

class AudioStreams {
 public:
  static AudioStreams& Instance();
  // Stream ids have the top bit set, apart from the ids of sounds.
  static bool IsStreamID(tAudioID id) { return id != kNoAudioID && (id & 0x80000000u) != 0; }

  tAudioID Start(tAudioHeader* header, void* buffer, tGetStereoAudioStreamFcn callback, unsigned char volume,
                 unsigned char priority, signed char pan, const IEventListener* listener, tAudioPayload payload,
                 tAudioOptionsFlags flags);
  bool IsPlaying(tAudioID id);
  bool Stop(tAudioID id);
  int Pump(unsigned frames);

  std::mutex mLock;
  BoundedRecord<AudioStreamStart> mStarts{1000};  // the newest starts: sounds play for hours
  std::vector<int16_t> mCapture;
  std::vector<int> mAnswers;
  bool mThreaded = false;
  unsigned mFrames = 1024;
  unsigned mSpeedup = 1;

 private:
  struct Stream {
    tAudioID id;
    tGetStereoAudioStreamFcn callback;
    unsigned rate;
    bool stopRequested = false;
    bool playing = true;  // until the callback has answered 0 or the stream was stopped and left
  };
  int CallOnce(const std::shared_ptr<Stream>& s, unsigned frames);
  void Run(std::shared_ptr<Stream> s, unsigned frames, unsigned speedup);

  std::condition_variable mChanged;
  std::vector<std::shared_ptr<Stream>> mStreams;  // ended ones leave at the next start
  tAudioID mNext = 0x80000001u;
};

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
