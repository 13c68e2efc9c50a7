// The player's sound callbacks, recorded (they arrive on the audio thread too), and a test
// player whose callback tables carry them.
#pragma once
#include <mutex>
#include <vector>

#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "SIPlayerSound.h"
#include "TestPlayer.h"
#include "library/SIInterface.h"

class SoundRecorder {
 public:
  static SoundRecorder& Get() {
    static SoundRecorder recorder;
    return recorder;
  }
  std::vector<int> Events() {
    std::lock_guard<std::mutex> g(mLock);
    return mEvents;
  }
  int Played() {
    std::lock_guard<std::mutex> g(mLock);
    return mPlayed;
  }
  int FormatCalls() {
    std::lock_guard<std::mutex> g(mLock);
    return mFormatCalls;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(mLock);
    mEvents.clear();
    mPlayed = mFormatCalls = 0;
  }
  SI_SoundCallbacks mTable{nullptr, StreamFormat, BufferPlayed, nullptr, EventState};

 private:
  static void StreamFormat(SI_PlayerObject*, FI_StreamSoundInfo*, unsigned long*) {
    std::lock_guard<std::mutex> g(Get().mLock);
    ++Get().mFormatCalls;
  }
  static void BufferPlayed(SI_PlayerObject*) {
    std::lock_guard<std::mutex> g(Get().mLock);
    ++Get().mPlayed;
  }
  static void EventState(SI_PlayerObject*, int state) {
    std::lock_guard<std::mutex> g(Get().mLock);
    Get().mEvents.push_back(state);
  }
  std::mutex mLock;
  std::vector<int> mEvents;
  int mPlayed = 0;
  int mFormatCalls = 0;
};

// A started test player whose sound callbacks are recorded.
class SoundPlayer : public TestPlayer {
 public:
  SoundPlayer() {
    mCallbackTables[kSICallbacksSound] = &SoundRecorder::Get().mTable;
    Start();
  }
  MM_Object* Movie() { return &mMovie; }
};

// Pumps the stand-in's stream until it ends; the callback's answers in order.
inline std::vector<int> PumpStreamToEnd() {
  std::vector<int> answers;
  for (int i = 0; i < 100000; ++i) {
    int a = Plovix::Tessel::Host::PumpAudioStream(1024);
    if (a < 0) break;
    answers.push_back(a);
    if (a == 0) break;
  }
  return answers;
}
