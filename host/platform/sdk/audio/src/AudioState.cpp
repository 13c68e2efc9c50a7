// Sound bookkeeping and the audio thread, which posts the done events.
#include "AudioState.h"

#include <chrono>
#include <thread>

#include "Plovix/Tessel/Host/CoreState.h"
#include "Plovix/Tessel/Host/EventsControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Built once on first use and never freed. It registers NextDue and RunDue as a virtual time
// source and a clock listener that wakes the audio thread, then starts the detached thread running
// Run.
AudioState& AudioState::Instance() {
  static AudioState* state = [] {
    auto* s = new AudioState;  // its thread runs until exit
    AddVirtualTimeSource([] { return Instance().NextDue(); }, [](uint64_t now) { Instance().RunDue(now); });
    AddClockListener([] {
      // Notifying under mLock keeps the wake from slipping in between Run's look at the sounds and
      // its wait.
      std::lock_guard<std::mutex> g(Instance().mLock);
      Instance().mWork.notify_all();
    });
    std::thread(&AudioState::Run, s).detach();
    return s;
  }();
  return *state;
}

tAudioID AudioState::Start(AudioStart start, bool readable) {
  std::lock_guard<std::mutex> g(mLock);
  // A failed or unreadable start is still recorded, with its id left as kNoAudioID, and uses up no
  // id.
  if (mFail || !readable) {
    mStarts.push_back(start);
    return kNoAudioID;
  }
  start.id = mNext++;
  mStarts.push_back(start);
  auto d = mDurations.find(start.path);
  // The duration in ms is looked up by path; 0 makes the sound endless, and 300 ms becomes
  // remaining = 300000 µs.
  const uint64_t ms = d != mDurations.end() ? d->second : mDefaultDuration;
  Sound s{start.listener, start.payload, ms == 0, 0, ms * 1000u};
  // While time is held, endsAt stays 0 and only remaining counts until a release thaws it.
  if (RunsLocked(s)) s.endsAt = NowUSecs() + s.remaining;
  mSounds[start.id] = s;
  mWork.notify_all();
  return start.id;
}

bool AudioState::IsPlaying(tAudioID id) {
  std::lock_guard<std::mutex> g(mLock);
  return mSounds.count(id) != 0;
}

bool AudioState::AnyPlaying() {
  std::lock_guard<std::mutex> g(mLock);
  return !mSounds.empty();
}

// A sound that ends (played out or stopped) tells its listener, from the audio thread.
void AudioState::EndLocked(std::map<tAudioID, Sound>::iterator it) {
  // The done event is only queued here; Run posts it later outside the lock. A sound with no
  // listener ends silently, and the iterator is invalid afterwards.
  if (it->second.listener != nullptr) mDone.push_back(Done{it->second.listener, it->first, it->second.payload});
  mSounds.erase(it);
  mWork.notify_all();
}

void AudioState::EndDueLocked(uint64_t now) {
  for (auto it = mSounds.begin(); it != mSounds.end();) {
    auto next = std::next(it);
    // Endless and held sounds are skipped; a sound ends once its endsAt is at or before now.
    if (RunsLocked(it->second) && !it->second.endless && it->second.endsAt <= now) EndLocked(it);
    it = next;
  }
}

bool AudioState::Stop(tAudioID id) {
  std::lock_guard<std::mutex> g(mLock);
  // Every id asked for is recorded, unknown ones too, before the lookup.
  mStopped.push_back(id);
  auto it = mSounds.find(id);
  if (it == mSounds.end()) return false;
  EndLocked(it);
  return true;
}

void AudioState::StopAll() {
  std::lock_guard<std::mutex> g(mLock);
  while (!mSounds.empty()) EndLocked(mSounds.begin());
}

// Ends the sound whatever its duration or hold state; an unknown id only waits for events already
// queued.
void AudioState::Finish(tAudioID id) {
  {
    std::lock_guard<std::mutex> g(mLock);
    auto it = mSounds.find(id);
    if (it != mSounds.end()) EndLocked(it);
  }
  RunDue(0);  // delivers the done event before returning
}

// Held sounds keep what is left of them and go on from there when released. Holding the
// system stops every sound's time, those started meanwhile too; pausing all audio pauses the
// sounds playing then, and later ones play.
void AudioState::Hold(HoldKind kind, bool on) {
  std::lock_guard<std::mutex> g(mLock);
  const uint64_t now = NowUSecs();
  // freeze keeps the time left, never below 0, and thaw counts it from now: ending at 5000 µs and
  // held at 3000 leaves 2000, and a release at 10000 sets endsAt to 12000.
  auto freeze = [&](Sound& s) { s.remaining = s.endsAt > now ? s.endsAt - now : 0; };
  auto thaw = [&](Sound& s) { s.endsAt = now + s.remaining; };
  if (kind == kSystem) {
    // Only a real change freezes or thaws, since a second freeze would measure from an endsAt
    // already stale; paused sounds are already frozen.
    if (on != mSystemHeld) {
      for (auto& e : mSounds) {
        if (!e.second.paused) on ? freeze(e.second) : thaw(e.second);
      }
    }
    mSystemHeld = on;
  } else {
    for (auto& e : mSounds) {
      Sound& s = e.second;
      if (on && !s.paused) {
        // Under a system hold the sound is already frozen, and a resume here leaves the thaw to
        // the system's release.
        if (!mSystemHeld) freeze(s);
        s.paused = true;
      } else if (!on && s.paused) {
        s.paused = false;
        if (!mSystemHeld) thaw(s);
      }
    }
    mAllHeld = on;
  }
  mWork.notify_all();
}

bool AudioState::SetListener(tAudioID id, const IEventListener* listener) {
  std::lock_guard<std::mutex> g(mLock);
  auto it = mSounds.find(id);
  if (it == mSounds.end()) return false;
  it->second.listener = listener;
  return true;
}

void AudioState::SetPolicy(long policy) {
  std::lock_guard<std::mutex> g(mLock);
  mPolicy = policy;
}

void AudioState::Equalizer(bool on) {
  std::lock_guard<std::mutex> g(mLock);
  mEqualizer.push_back(on);
}

uint64_t AudioState::NextDue() {
  std::lock_guard<std::mutex> g(mLock);
  if (!mDone.empty() || mPosting) return 0;  // a stopped sound's event is still on its way
  // The earliest end among sounds whose time runs and that are not endless; UINT64_MAX when there
  // is none.
  uint64_t next = UINT64_MAX;
  for (auto& s : mSounds) {
    if (RunsLocked(s.second) && !s.second.endless && s.second.endsAt < next) next = s.second.endsAt;
  }
  return next;
}

// Ends what is due and waits until its done events have been delivered.
void AudioState::RunDue(uint64_t now) {
  {
    std::unique_lock<std::mutex> g(mLock);
    // A now of 0 ends nothing and only waits for events already queued, as Finish needs.
    if (now != 0) EndDueLocked(now);
    // Waits until Run has emptied the queue and finished posting, before waiting on the event
    // system.
    mIdle.wait(g, [&] { return mDone.empty() && !mPosting; });
  }
  WaitEventsIdle();
}

void AudioState::Run() {
  std::unique_lock<std::mutex> g(mLock);
  for (;;) {
    EndDueLocked(NowUSecs());
    if (!mDone.empty()) {
      Done d = mDone.front();
      mDone.pop_front();
      // mPosting keeps NextDue and RunDue waiting while the event is in flight, though mDone is
      // already empty.
      mPosting = true;
      // PostEvent runs without mLock so code it reaches can call back into this state without a
      // deadlock.
      g.unlock();
      CEventMPI().PostEvent(CAudioEventMessage(d.id, d.payload), 0, d.listener);
      g.lock();
      mPosting = false;
      mIdle.notify_all();
      continue;
    }
    mIdle.notify_all();
    // Real time: wake at the next end; virtual time: a clock step wakes the thread.
    uint64_t next = UINT64_MAX;
    for (auto& s : mSounds) {
      if (RunsLocked(s.second) && !s.second.endless && s.second.endsAt < next) next = s.second.endsAt;
    }
    const uint64_t now = NowUSecs();
    // With no timed running sound it sleeps until notified; an end already due loops again at
    // once.
    if (next == UINT64_MAX) {
      mWork.wait(g);
    } else if (next > now) {
      mWork.wait_for(g, std::chrono::microseconds(next - now));
    }
  }
}

}  // namespace Host

namespace Host {
// Keyed by the exact path string given to StartAudio; it applies to sounds started afterwards.
void SetAudioDuration(const std::string& path, uint64_t msecs) {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  a.mDurations[path] = msecs;
}
void SetDefaultAudioDuration(uint64_t msecs) {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  a.mDefaultDuration = msecs;
}
void FailAudioStarts(bool fail) {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  a.mFail = fail;
}
void FinishAudio(tAudioID id) { AudioState::Instance().Finish(id); }
std::vector<AudioStart> AudioStarts() {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mStarts;
}
std::vector<tAudioID> StoppedAudio() {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mStopped;
}
bool AudioSystemPaused() {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mSystemHeld;
}
bool AllAudioPaused() {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mAllHeld;
}
long PriorityPolicy() {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mPolicy;
}
std::vector<bool> EqualizerCalls() {
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  return a.mEqualizer;
}
// Stops every sound first, queueing done events for those with listeners, then clears settings and
// records; the resource path and the id counter stay.
void ResetAudio() {
  AudioState::Instance().StopAll();
  AudioState& a = AudioState::Instance();
  std::lock_guard<std::mutex> g(a.mLock);
  a.mDurations.clear();
  a.mDefaultDuration = 300;
  a.mFail = false;
  a.mStarts.clear();
  a.mStopped.clear();
  a.mSystemHeld = a.mAllHeld = false;
  a.mPolicy = -1;
  a.mEqualizer.clear();
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
