// Sound output over the OSS sound device, kept for the player's tooling; the sound object
// does not use it.
#pragma once
#include <hostif/HostIfExport.h>

class HOSTIF_API UnixSoundOSS {
 public:
  explicit UnixSoundOSS(void* owner);
  ~UnixSoundOSS();
  int OpenDevice(int channels, int sampleSize, int rate, int fragment, const char* path);
  int CloseDevice();
  int Pause();
  int Resume();
  int FillSoundBuffer(const char* data, int bytes);
  int GetRemainingBytes();
  int Write();
  int GetBufferLatency();
  void Load();
  void Unload();
  void PrePare();
  void Avail();

  void* mOwner;
  int mDevice = -1;
  int mBytesPerSecond = 0;
  int mChannels = 0;
  int mSampleSize = 0;
  int mRate = 0;
};

// A 50 ms interval alarm whose handler does nothing; -1 when the handler can't be installed.
extern "C" HOSTIF_API int regtimer(int unused);
extern "C" HOSTIF_API void sigalarm(int signal);
