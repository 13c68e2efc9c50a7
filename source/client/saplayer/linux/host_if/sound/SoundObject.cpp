// The sound object's life, the platform sound, played-buffer notifications, pause and resume.
// Lock order: the platform lock, then the buffer lock; the audio thread takes only the buffer
// lock, and the device is closed with the buffer lock released so the audio thread can leave
// its callback.
#include "sound/SoundObject.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "sound/MidiDecomp.h"
#include "sound/SoundLocks.h"
#include "util/HostOutput.h"

namespace {
// Maps a rate code to samples per second by its index in the table. Code 3 gives 22050 and code 7
// gives 32000; 0, and anything above 7, give 0.
int RateOfCode(int code) {
  static const int kRates[8] = {0, 5512, 11025, 22050, 44100, 8000, 16000, 32000};
  return code >= 1 && code <= 7 ? kRates[code] : 0;
}
}  // namespace

// The mutex lives on the heap and is initialised before any use. mOutput gets this object as the
// owner that its render callback feeds.
SoundObject::SoundObject(WMClientInterface* client) : mBufferLock(new pthread_mutex_t), mClient(client), mOutput(this) {
  pthread_mutex_init(mBufferLock, nullptr);
}

SoundObject::~SoundObject() {
  HostOutput(" SOUND OBJECT destructor called \n");
  ualarm(0, 0);
  // The device stops first: the audio thread may still be decoding with what follows.
  ClosePlatformSound();
  delete mMidi;
  mMidi = nullptr;
  // Each decoder is destroyed through the library's own entry, so this must come before dlclose
  // unloads that code.
  if (mMpeg != nullptr && mDestroy != nullptr) mDestroy(mMpeg);
  mMpeg = nullptr;
  if (mLibrary != nullptr) dlclose(mLibrary);
  mLibrary = nullptr;
  // The mutex is destroyed only after the device is closed, when no callback can still take it.
  pthread_mutex_destroy(mBufferLock);
  delete mBufferLock;
  mOutput.Unload();
}

// Codes of 0 keep the current format. With 16-bit stereo, 2 × 2 gives 4 bytes a frame, so a buffer
// is 4096 bytes holding 1024 frames.
void SoundObject::Initialize(WMClientInterface* client, int rateCode, int channelCode) {
  mClient = client;
  if (rateCode != 0) mStreamFormat.rateCode = static_cast<unsigned short>(rateCode);
  if (channelCode != 0) mStreamFormat.channelCode = static_cast<unsigned short>(channelCode);
  mBytesPerFrame = (mStreamFormat.sampleSizeCode == 1 ? 1 : 2) * (mStreamFormat.channelCode == 1 ? 1 : 2);
  mBufferSize = 1024 * mBytesPerFrame;
  mStreamBufferSize = static_cast<unsigned long>(mBufferSize);
}

// Returns null when there is no client, player or callback table; each caller checks the result
// before using it.
SI_SoundCallbacks* SoundObject::Callbacks() {
  SI_PlayerObject* player = mClient != nullptr ? mClient->GetPlayer() : nullptr;
  if (player == nullptr || player->mCallbackTables == nullptr) return nullptr;
  return static_cast<SI_SoundCallbacks*>(player->mCallbackTables[kSICallbacksSound]);
}

void SoundObject::UpdateSoundInfo(int count, unsigned long* values) {
  // A null array, or a count of 0 or less, leaves the list empty. The player is then told the
  // stream format and buffer size.
  mSoundInfo.assign(values, values != nullptr && count > 0 ? values + count : values);
  SI_SoundCallbacks* cb = Callbacks();
  if (cb != nullptr && cb->StreamFormat != nullptr) {
    cb->StreamFormat(mClient->GetPlayer(), &mStreamFormat, &mStreamBufferSize);
  }
}

void SoundObject::EventSoundState(int state) {
  SI_SoundCallbacks* cb = Callbacks();
  if (cb != nullptr && cb->EventSoundState != nullptr) cb->EventSoundState(mClient->GetPlayer(), state);
}

void SoundObject::BufferPlayed() {
  SI_SoundCallbacks* cb = Callbacks();
  if (cb != nullptr && cb->BufferPlayed != nullptr) cb->BufferPlayed(mClient->GetPlayer());
}

void SoundObject::TimerTick(unsigned long) {
  // The flag is checked again under the platform lock, because another close may have run and
  // cleared it in between.
  if (mClosePending.load()) {
    SoundPlatformLock p(mPlatformLock);
    if (mClosePending.load()) ClosePlatformSound();
  }
  if (!mPaused) Notify();
}

// Slots in state 2 have been handed to the output. Once their completion time has passed, the
// player hears BufferPlayed and the slot becomes free again (state 0).
void SoundObject::Notify() {
  SoundBufferLock b(mBufferLock);
  const unsigned long now = GetTime();
  for (int i = 0; i < mBufferCount; ++i) {
    if (mState[i] != 2 || now <= mCompletion[i]) continue;
    BufferPlayed();
    mState[i] = 0;
    mCompletion[i] = 0;
  }
}

// Buffers play back to back, so each completion time follows the previous one, or starts from now
// when none is pending. The factor 8000 turns bits into milliseconds: 4096 bytes at a bit rate of
// 1,411,200 add 23 ms.
unsigned long SoundObject::GetCompletionTime(int bytes) {
  unsigned long start = mLastCompletion != 0 ? mLastCompletion : GetTime();
  const int bitRate = mOutput.mBitRate;
  if (bitRate > 0 && bytes > 0) start += static_cast<unsigned long>(uint64_t(bytes) * 8000u / unsigned(bitRate));
  mLastCompletion = start;
  return start;
}

int SoundObject::InitializePlatformSound(const FI_StreamSoundInfo& format) {
  SoundPlatformLock p(mPlatformLock);
  // A sound that ended on the audio thread left its stream stopped: open a new one.
  if (mPlatformOpen && mClosePending.load()) ClosePlatformSound();
  // When the device is already open, every slot except a filled one at the play index is dropped,
  // and writing restarts at the play index.
  if (mPlatformOpen) {
    SoundBufferLock b(mBufferLock);
    mLastCompletion = 0;
    for (int i = 0; i < mBufferCount; ++i) {
      if (!(i == mPlayIndex && mState[i] == 1)) mState[i] = 0;
    }
    mWriteIndex = mPlayIndex;
    HostOutput("Already we r init\n");
    return 1;
  }
  HostOutput("Initializing Sound\n");
  const int bytesPerFrame = (format.sampleSizeCode == 1 ? 1 : 2) * (format.channelCode == 1 ? 1 : 2);
  mOutput.Load(mClient != nullptr ? mClient->GetOutputLibrary() : nullptr);
  HostOutput("Loaded Sound Library\n");
  const int rate = RateOfCode(format.rateCode);
  const int channels = format.channelCode == 1 ? 1 : 2;
  const int sampleSize = format.sampleSizeCode == 1 ? 8 : 16;
  {
    // The ring stands before the device calls back.
    SoundBufferLock b(mBufferLock);
    mBytesPerFrame = bytesPerFrame;
    mBufferSize = 1024 * bytesPerFrame;
    // If an allocation fails, the buffers made so far are freed and every pointer is nulled before
    // returning 0.
    for (int i = 0; i < kBuffers; ++i) {
      mBuffers[i].data = new (std::nothrow) unsigned char[mBufferSize];
      if (mBuffers[i].data == nullptr) {
        for (int j = 0; j < i; ++j) delete[] mBuffers[j].data;
        for (auto& buf : mBuffers) buf.data = nullptr;
        return 0;
      }
      mBuffers[i].filled = 0;
      mState[i] = 0;
      mCompletion[i] = 0;
    }
    mBufferCount = kBuffers;
    mPlayIndex = mWriteIndex = 0;
    mLastCompletion = 0;
  }
  HostOutput("Opening the sound device\n");
  // Each buffer is one fragment of the device. On failure the ring is freed and its count set to
  // 0, so the fill and play paths do nothing.
  if (!mOutput.OpenDevice(channels, sampleSize, rate, mBufferSize, "/dev/dsp")) {
    SoundBufferLock b(mBufferLock);
    for (auto& buf : mBuffers) {
      delete[] buf.data;
      buf.data = nullptr;
    }
    mBufferCount = 0;
    return 0;
  }
  HostOutput("Opened the sound device\n");
  mPlatformOpen = 1;
  return 1;
}

void SoundObject::ClosePlatformSound() {
  HostOutput("Closing platform sound \n");
  SoundPlatformLock p(mPlatformLock);
  {
    // The object is marked closed and idle first, so a callback that runs during the close fills
    // nothing.
    SoundBufferLock b(mBufferLock);
    mPlatformOpen = 0;
    mMode = kIdle;
    mClosePending.store(false);
  }
  HostOutput("Closing Sound\n");
  // The device is closed without the buffer lock held, because closing waits for any running
  // callback, and that callback needs this lock.
  mOutput.CloseDevice();
  SoundBufferLock b(mBufferLock);
  mLastCompletion = 0;
  for (int i = 0; i < kBuffers; ++i) {
    delete[] mBuffers[i].data;
    mBuffers[i].data = nullptr;
    mBuffers[i].filled = 0;
    mState[i] = 0;
    mCompletion[i] = 0;
  }
  mBufferCount = 0;
}

void SoundObject::StopSound() {
  HostOutput("SoundObject::StopSound()\n");
  ClosePlatformSound();
}

// Pausing only records when the pause began. Buffers still go to the output; TimerTick just stops
// reporting them.
short SoundObject::PauseSound() {
  if (!mPaused) {
    mPauseStart = GetTime();
    mPaused = 1;
  }
  return 1;
}

short SoundObject::ResumeSound() {
  if (mPaused) {
    SoundBufferLock b(mBufferLock);
    // Buffers in flight are pushed back by the length of the pause. A buffer due at 1200 ms
    // becomes due at 1700 ms after a 500 ms pause.
    const unsigned long paused = GetTime() - mPauseStart;
    for (int i = 0; i < mBufferCount; ++i) {
      if (mState[i] == 2) mCompletion[i] += paused;
    }
    if (mLastCompletion != 0) mLastCompletion += paused;
    mPaused = 0;
  }
  return 1;
}

short SoundObject::OpenStreamSoundDevice() {
  SoundPlatformLock p(mPlatformLock);
  {
    SoundBufferLock b(mBufferLock);
    // The mode is set before the device opens, so its first callbacks go to the stream path. It is
    // put back to idle if opening fails.
    mMode = kStream;
  }
  int ok = InitializePlatformSound(mStreamFormat);
  if (!ok) {
    SoundBufferLock b(mBufferLock);
    mMode = kIdle;
  }
  return static_cast<short>(ok);
}

short SoundObject::CloseStreamSoundDevice() {
  HostOutput("SoundObject::CloseStreamSoundDevice\n");
  SoundBufferLock b(mBufferLock);
  // Only marks the stream as closing. The audio thread plays what is queued and ends the stream at
  // the first empty slot.
  mMode = kStreamClosing;
  return 1;
}

short SoundObject::PlayStreamSoundBuffer(const void* data) {
  SoundPlatformLock p(mPlatformLock);
  SoundBufferLock b(mBufferLock);
  // Nothing to copy, or no ring to copy into (the stream device is not open).
  if (data == nullptr || mBufferCount == 0 || mWriteIndex < 0) return 0;
  const int i = mWriteIndex;
  if (mState[i] != 0) {
    HostOutput("%s: m_fBufferUsed[m_currentBuffer] != 0, i=%d: %d\n", "PlayStreamSoundBuffer", i, mState[i]);
  }
  // A whole buffer is always copied, so the caller must pass at least mBufferSize bytes. A slot
  // that has not yet played is overwritten, with only a trace.
  std::memcpy(mBuffers[i].data, data, static_cast<size_t>(mBufferSize));
  mBuffers[i].filled = mBufferSize;
  mState[i] = 1;
  mWriteIndex = (i + 1) % mBufferCount;
  return 1;
}
