// Audio streams of the stand-in: each start records its header; the callback runs when a test
// pumps it or, in threaded mode, on an audio thread paced by the stream's rate. What the
// callbacks write is kept for tests.
#include "AudioStreams.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "AudioState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

AudioStreams& AudioStreams::Instance() {
  static AudioStreams* streams = new AudioStreams;  // audio threads may outlive static destruction
  return *streams;
}

tAudioID AudioStreams::Start(tAudioHeader* header, void* buffer, tGetStereoAudioStreamFcn callback,
                             unsigned char volume, unsigned char priority, signed char pan,
                             const IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags) {
  bool fail;
  {
    AudioState& sounds = AudioState::Instance();
    std::lock_guard<std::mutex> g(sounds.mLock);
    fail = sounds.mFail;
  }
  std::lock_guard<std::mutex> g(mLock);
  AudioStreamStart start{kNoAudioID,
                         header != nullptr ? *header : tAudioHeader{},
                         buffer == nullptr,
                         volume,
                         priority,
                         pan,
                         listener,
                         payload,
                         flags};
  if (fail || header == nullptr || callback == nullptr) {
    mStarts.push_back(start);
    return kNoAudioID;
  }
  start.id = mNext++;
  mStarts.push_back(start);
  // A stream that has ended answers as one never started (not playing, nothing to stop), so it
  // goes: a process plays sounds for hours.
  mStreams.erase(std::remove_if(mStreams.begin(), mStreams.end(), [](const auto& old) { return !old->playing; }),
                 mStreams.end());
  auto s = std::make_shared<Stream>();
  s->id = start.id;
  s->callback = callback;
  s->rate = header->sampleRate != 0 ? header->sampleRate : 32000;
  mStreams.push_back(s);
  if (mThreaded) std::thread(&AudioStreams::Run, this, s, mFrames, mSpeedup).detach();
  return start.id;
}

bool AudioStreams::IsPlaying(tAudioID id) {
  std::lock_guard<std::mutex> g(mLock);
  for (auto& s : mStreams) {
    if (s->id == id) return s->playing;
  }
  return false;
}

// The stream stops calling back; a callback under way finishes first (IsPlaying stays true
// until it has).
bool AudioStreams::Stop(tAudioID id) {
  std::lock_guard<std::mutex> g(mLock);
  for (auto& s : mStreams) {
    if (s->id != id) continue;
    const bool was = s->playing;
    s->stopRequested = true;
    if (!mThreaded) s->playing = false;
    mChanged.notify_all();
    return was;
  }
  return false;
}

// Called without the lock: the callback may take the caller's locks and ask the service.
int AudioStreams::CallOnce(const std::shared_ptr<Stream>& s, unsigned frames) {
  std::vector<int16_t> out(size_t{frames} * 2, 0);
  int answer = s->callback(static_cast<unsigned short>(frames), out.data());
  std::lock_guard<std::mutex> g(mLock);
  mCapture.insert(mCapture.end(), out.begin(), out.end());
  mAnswers.push_back(answer);
  if (answer == 0) s->playing = false;
  return answer;
}

int AudioStreams::Pump(unsigned frames) {
  std::shared_ptr<Stream> s;
  {
    std::lock_guard<std::mutex> g(mLock);
    for (auto it = mStreams.rbegin(); it != mStreams.rend() && s == nullptr; ++it) {
      if ((*it)->playing && !(*it)->stopRequested) s = *it;
    }
  }
  return s != nullptr ? CallOnce(s, frames) : -1;
}

void AudioStreams::Run(std::shared_ptr<Stream> s, unsigned frames, unsigned speedup) {
  const auto period = std::chrono::microseconds(uint64_t{frames} * 1000000u / s->rate / (speedup ? speedup : 1));
  for (;;) {
    {
      std::lock_guard<std::mutex> g(mLock);
      if (s->stopRequested) break;
    }
    if (CallOnce(s, frames) == 0) return;
    std::unique_lock<std::mutex> g(mLock);
    mChanged.wait_for(g, period, [&] { return s->stopRequested; });
    if (s->stopRequested) break;
  }
  std::lock_guard<std::mutex> g(mLock);
  s->playing = false;
}

std::vector<AudioStreamStart> AudioStreamStarts() {
  AudioStreams& a = AudioStreams::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mStarts;
}
int PumpAudioStream(unsigned frames) { return AudioStreams::Instance().Pump(frames); }
void SetAudioStreamThreaded(bool threaded, unsigned frames, unsigned speedup) {
  AudioStreams& a = AudioStreams::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  a.mThreaded = threaded;
  a.mFrames = frames;
  a.mSpeedup = speedup;
}
std::vector<int16_t> CapturedAudioStream() {
  AudioStreams& a = AudioStreams::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mCapture;
}
std::vector<int> AudioStreamAnswers() {
  AudioStreams& a = AudioStreams::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mAnswers;
}
void ClearCapturedAudioStream() {
  AudioStreams& a = AudioStreams::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  a.mCapture.clear();
  a.mAnswers.clear();
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
