// Event and stream sound of the player: a ring of eight PCM buffers fed to the SDK output,
// filled by the MIDI decompressor, the player's MPEG-audio decompressor library or the player.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "SIPlayerSound.h"
#include "sound/SoundDecomp.h"
#include "sound/TesselSound.h"
#include "util/GenTimer.h"
#include "util/MPCriticalSection.h"

class CMidiDecomp;

class SoundObject : public GenTimerListener {
 public:
  enum Mode { kIdle = 0, kMidi = 1, kStream = 2, kMpeg = 3, kStreamClosing = 4 };
  static const int kBuffers = 8;

  explicit SoundObject(WMClientInterface* client);
  ~SoundObject() override;
  void TimerTick(unsigned long value) override;
  void Initialize(WMClientInterface* client, int rateCode, int channelCode);
  void UpdateSoundInfo(int count, unsigned long* values);

  short PlaySound(const void* data, unsigned long length, unsigned long loops);
  void StopSound();
  short PauseSound();
  short ResumeSound();
  short OpenStreamSoundDevice();
  short CloseStreamSoundDevice();
  short PlayStreamSoundBuffer(const void* data);
  // The SDK audio thread, once per render callback.
  void FillSoundBuffer();
  void Notify();
  unsigned long GetCompletionTime(int bytes);
  int InitializePlatformSound(const FI_StreamSoundInfo& format);
  void ClosePlatformSound();

  // The player's decompressor library, bound on first use.
  int InitializeSoundLibrary(FI_StreamSoundInfo* info);
  void* CreateSoundDecompressor(FI_StreamSoundInfo* info, unsigned long flags);
  long DecompressSound(void* instance, void* out, unsigned long frames);
  short SetupSoundDecompressor(void* instance, FI_StreamSoundDecompressorInfo* setup);
  void DestroySoundDecompressor(void* instance);

  // Total samples, rate and channels of MPEG audio found by its frame headers; 0 when none.
  static int GetMP3SoundInfo(const unsigned char* data, unsigned long length, unsigned long* totalSamples,
                             unsigned long* sampleRate, int* channels);

  pthread_mutex_t* mBufferLock;
  MPCriticalSection mPlatformLock;
  uint8_t mPaused = 0;
  WMClientInterface* mClient;
  int32_t mSamplesToDecode = 0;
  int32_t mPlatformOpen = 0;
  int32_t mMode = kIdle;
  CMidiDecomp* mMidi = nullptr;
  CSound mSound = {};
  uint32_t mPlaysLeft = 0;
  int32_t mBufferSize = 4096;
  struct Buffer {
    unsigned char* data;
    int32_t filled;
  } mBuffers[kBuffers] = {};
  int32_t mState[kBuffers] = {};
  unsigned long mCompletion[kBuffers] = {};
  int32_t mPlayIndex = 0;
  int32_t mWriteIndex = 0;
  int32_t mBufferCount = 0;
  int32_t mBytesPerFrame = 4;
  unsigned long mPauseStart = 0;
  unsigned long mLastCompletion = 0;
  FI_StreamSoundInfo mStreamFormat = {7, 2, 2};
  unsigned long mStreamBufferSize = 4096;
  DI_CreateSoundDecompressorFn mCreate = nullptr;
  DI_DecompressSoundFn mDecompress = nullptr;
  DI_SetupSoundDecompressorFn mSetup = nullptr;
  DI_DestroySoundDecompressorFn mDestroy = nullptr;
  void* mMpeg = nullptr;
  unsigned long mMpegTotal = 0;
  unsigned long mMpegRate = 0;
  const void* mMpegData = nullptr;
  unsigned long mMpegLength = 0;
  void* mLibrary = nullptr;
  TesselSound mOutput;
  // Set by the audio thread when a sound has ended; the player's thread closes the device.
  std::atomic<bool> mClosePending{false};
  std::vector<unsigned long> mSoundInfo;  // the player's values, kept

 private:
  SoundObject(const SoundObject&) = delete;
  SoundObject& operator=(const SoundObject&) = delete;
  void FillStream();
  void FillEvent();
  void FinishFromAudioThread();
  short BeginEvent(int mode, unsigned long loops);
  int RestartEvent();
  void EventSoundState(int state);
  void BufferPlayed();
  SI_SoundCallbacks* Callbacks();
};
