// The sounds of the audio service stand-in and its audio thread.
#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/BoundedRecord.h"

namespace Plovix {
namespace Tessel {
namespace Host {

class AudioState {
 public:
  enum HoldKind { kSystem, kAll };
  static AudioState& Instance();
  static constexpr size_t kRecordLimit = 1000;

  tAudioID Start(AudioStart start, bool readable);
  bool IsPlaying(tAudioID id);
  bool AnyPlaying();
  bool Stop(tAudioID id);
  void StopAll();
  void Finish(tAudioID id);
  void Hold(HoldKind kind, bool on);
  bool SetListener(tAudioID id, const IEventListener* listener);
  void SetPolicy(long policy);
  void Equalizer(bool on);

  uint64_t NextDue();
  void RunDue(uint64_t now);

  // Control state, read and set under mLock.
  std::mutex mLock;
  std::map<std::string, uint64_t> mDurations;  // ms
  uint64_t mDefaultDuration = 300;
  bool mFail = false;
  // The newest calls only: a process may play sounds for hours.
  BoundedRecord<AudioStart> mStarts{kRecordLimit};
  BoundedRecord<tAudioID> mStopped{kRecordLimit};
  bool mSystemHeld = false;
  bool mAllHeld = false;
  long mPolicy = -1;
  BoundedRecord<bool> mEqualizer{kRecordLimit};
  std::string mResourcePath;  // one for the process, as the SDK keeps it

 private:
  struct Sound {
    const IEventListener* listener;
    tAudioPayload payload;
    bool endless;
    uint64_t endsAt;      // while running
    uint64_t remaining;   // while held
    bool paused = false;  // by PauseAllAudio: sounds started later play
  };
  struct Done {
    const IEventListener* listener;
    tAudioID id;
    tAudioPayload payload;
  };
  // Whether a sound's time runs: not while the audio system is held or the sound is paused.
  bool RunsLocked(const Sound& s) const { return !mSystemHeld && !s.paused; }
  void EndLocked(std::map<tAudioID, Sound>::iterator it);
  void EndDueLocked(uint64_t now);
  void Run();

  std::condition_variable mWork;
  std::condition_variable mIdle;
  std::map<tAudioID, Sound> mSounds;
  std::deque<Done> mDone;
  bool mPosting = false;
  tAudioID mNext = 1;
};

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
