// Event sounds (MIDI and melody files, MPEG audio) and the audio thread's side of the ring.
#include <cstring>
#include <new>

#include "sound/MidiDecomp.h"
#include "sound/SoundLocks.h"
#include "sound/SoundObject.h"
#include "util/HostOutput.h"

namespace {
// Passed unchanged as the flags argument of the library's create entry.
const unsigned long kMpegFlags = 0x1010001;
}  // namespace

// The first four bytes decide the kind of sound. Melody or MIDI data goes to the MIDI
// decompressor. FLSR only records the loop count and returns 1. Anything else must parse as MPEG
// audio, or the result is -2. A result of 0 means setup failed, and the device is closed again.
short SoundObject::PlaySound(const void* data, unsigned long length, unsigned long loops) {
  SoundPlatformLock platform(mPlatformLock);
  // Whatever plays is closed first, before the buffer lock: closing waits for the audio thread.
  bool active;
  {
    SoundBufferLock b(mBufferLock);
    active = mMode != kIdle || mPlatformOpen;
  }
  if (active) ClosePlatformSound();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  short result = 0;
  // Requiring a length above 4 keeps the four-byte compare inside the data.
  if (bytes != nullptr && length > 4 && (std::memcmp(bytes, "melo", 4) == 0 || std::memcmp(bytes, "MThd", 4) == 0)) {
    if (InitializePlatformSound(FI_StreamSoundInfo{7, 2, 1})) {
      SoundBufferLock b(mBufferLock);
      delete mMidi;
      mMidi = new (std::nothrow) CMidiDecomp;
      if (mMidi != nullptr) {
        // The record points at the caller's bytes, which must stay valid while the sound plays and
        // loops.
        mSound = CSound{0, bytes, static_cast<uint32_t>(length), 0};
        mMidi->mChannelFilter = 255;
        result = BeginEvent(kMidi, loops);
      }
    }
    if (result == 0) ClosePlatformSound();
  } else if (bytes != nullptr && length > 4 && std::memcmp(bytes, "FLSR", 4) == 0) {
    mPlaysLeft = static_cast<uint32_t>(loops);
    result = 1;
  } else {
    unsigned long total = 0, rate = 0;
    int channels = 0;
    if (bytes == nullptr || !GetMP3SoundInfo(bytes, length, &total, &rate, &channels)) {
      result = -2;
    } else {
      FI_StreamSoundInfo format{7, 2, static_cast<unsigned short>(channels == 1 ? 1 : 2)};
      if (InitializePlatformSound(format)) {
        if (mMpeg != nullptr) DestroySoundDecompressor(mMpeg);
        mMpeg = CreateSoundDecompressor(&format, kMpegFlags);
        if (mMpeg != nullptr) {
          SoundBufferLock b(mBufferLock);
          mMpegTotal = total;
          mMpegRate = rate;
          // Only the pointer is kept; each loop hands the same bytes to the decoder again.
          mMpegData = data;
          mMpegLength = length;
          result = BeginEvent(kMpeg, loops);
        }
      }
    }
    if (result == 0) ClosePlatformSound();
  }
  return result;
}

// Runs on the audio thread under the buffer lock. In any other mode nothing is written, and the
// callback outputs silence.
void SoundObject::FillSoundBuffer() {
  SoundBufferLock b(mBufferLock);
  if (mMode == kStream || mMode == kStreamClosing) {
    FillStream();
  } else if (mMode == kMidi || mMode == kMpeg) {
    FillEvent();
  }
}

// Ends the stream from its own callback: the output stops calling back and the player's
// thread closes the device at its next tick.
void SoundObject::FinishFromAudioThread() {
  // Inside the callback, CloseDevice only clears the streaming flag, so the callback's return
  // value is what ends the stream.
  mMode = kIdle;
  mClosePending.store(true);
  mOutput.CloseDevice();
}

void SoundObject::FillStream() {
  if (mBufferCount == 0) return;
  const int i = mPlayIndex;
  if (mState[i] == 0) {
    if (mMode == kStreamClosing) FinishFromAudioThread();
  } else if (mState[i] == 2) {
    // The slot to play has not been reported yet. Notify takes the buffer lock itself, so the lock
    // is released around the call, and this callback leaves silence.
    pthread_mutex_unlock(mBufferLock);
    Notify();
    pthread_mutex_lock(mBufferLock);
  } else if (mState[i] == 1) {
    if (mOutput.FillSoundBuffer(reinterpret_cast<char*>(mBuffers[i].data), mBuffers[i].filled)) {
      // Only a buffer the output accepted moves on, with its completion time chained after the
      // previous one.
      mState[i] = 2;
      mCompletion[i] = GetCompletionTime(mBuffers[i].filled);
      mPlayIndex = (i + 1) % mBufferCount;
    }
  }
}

// Under the buffer lock, with the decompressor made: the sound starts from its beginning.
short SoundObject::BeginEvent(int mode, unsigned long loops) {
  // The mode is set first because RestartEvent picks the decoder by it. A loop count of 3 plays
  // the sound three times.
  mMode = mode;
  RestartEvent();
  mPlayIndex = mWriteIndex = 0;
  EventSoundState(kSIEventSoundStarted);
  mPlaysLeft = static_cast<uint32_t>(loops);
  return 1;
}

int SoundObject::RestartEvent() {
  if (mMode == kMidi && mMidi != nullptr) {
    mMidi->Setup(&mSound, false);
    // The sample count is clamped to fit the signed counter that FillEvent decrements.
    mSamplesToDecode = static_cast<int32_t>(mSound.totalSamples > INT32_MAX ? INT32_MAX : mSound.totalSamples);
    return 1;
  }
  if (mMode == kMpeg && mMpeg != nullptr) {
    FI_StreamSoundDecompressorInfo setup{mMpegData, mMpegLength, 0, 1};
    SetupSoundDecompressor(mMpeg, &setup);
    mSamplesToDecode = static_cast<int32_t>(mMpegTotal > INT32_MAX ? INT32_MAX : mMpegTotal);
    return 1;
  }
  // Returns 0 when the mode has no decoder, which ends the sound instead of looping it.
  return 0;
}

void SoundObject::FillEvent() {
  if (mBufferCount == 0) return;
  // A write index of -1 means the ring is full, so decoding waits until a slot has played.
  if (mWriteIndex != -1 && mSamplesToDecode > 0) {
    Buffer& buf = mBuffers[mWriteIndex];
    long n = mMode == kMidi ? (mMidi != nullptr ? mMidi->Decompress(reinterpret_cast<short*>(buf.data), 1024) : 0)
                            : DecompressSound(mMpeg, buf.data, 1024);
    if (n > 0) {
      if (n > 1024) n = 1024;  // the buffer holds 1024 frames, whatever the library says
      // The filled size is in bytes: 1024 frames of 4 bytes fill 4096.
      buf.filled = static_cast<int32_t>(n) * mBytesPerFrame;
      mSamplesToDecode -= static_cast<int32_t>(n);
      mState[mWriteIndex] = 1;
      mWriteIndex = (mWriteIndex + 1) % mBufferCount;
      if (mWriteIndex == mPlayIndex) {
        HostOutput(mMode == kMidi ? "Snd Q full (device sound)\n" : "Snd Q full (mp3 sound)\n");
        mWriteIndex = -1;
      }
    } else {
      // Nothing more comes: the sound ends with what was decoded.
      if (mSamplesToDecode >= 1024) HostOutput("Snd Error?...\n");
      mSamplesToDecode = 0;
    }
  } else if (mWriteIndex == -1 && mMode == kMpeg) {
    HostOutput("Snd q full (mp3 sound)\n");
  }
  if (mWriteIndex != mPlayIndex) {
    Buffer& buf = mBuffers[mPlayIndex];
    if (mState[mPlayIndex] == 1 && mOutput.FillSoundBuffer(reinterpret_cast<char*>(buf.data), buf.filled)) {
      // Event slots are freed as soon as the output takes them, and a full ring writes next into
      // the slot just played.
      if (mWriteIndex == -1) mWriteIndex = mPlayIndex;
      mState[mPlayIndex] = 0;
      mPlayIndex = (mPlayIndex + 1) % mBufferCount;
    }
  } else if (mSamplesToDecode <= 0) {
    // A loop count of 0 plays once, like 1.
    if (mPlaysLeft > 1) {
      --mPlaysLeft;
      // Returns only when a decoder was rewound; otherwise the sound ends here.
      if (RestartEvent()) return;
    }
    mPlaysLeft = 0;
    EventSoundState(kSIEventSoundFinished);
    FinishFromAudioThread();
  }
}
