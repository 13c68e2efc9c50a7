// Sound output over the SDK audio service: one stream whose render callback asks the current
// sound object for a buffer on the SDK's audio thread.
#pragma once
#include <cstdint>

namespace Plovix {
namespace Tessel {
class CAudioMPI;
}
}  // namespace Plovix

class TesselSound {
 public:
  explicit TesselSound(void* owner);
  ~TesselSound();
  int Load(const char* name);
  int OpenDevice(int channels, int sampleSize, int sampleRate, int fragmentBytes, const char* deviceName);
  // Inside the render callback: the bytes go to the callback's output.
  int FillSoundBuffer(char* data, int bytes);
  int CloseDevice();
  int Unload();
  int GetRemainingBytes() { return -1; }
  static int RenderCallback(unsigned short frames, short* out);

  void* mOwner;
  int mBitRate = 0;
  int mChannels = 0;
  int mBytesPerFrame = 0;
  int mSampleRate = 0;
  Plovix::Tessel::CAudioMPI* mAudio = nullptr;  // owned
  uint32_t mAudioId = 0xFFFFFFFFu;

 private:
  TesselSound(const TesselSound&) = delete;
  TesselSound& operator=(const TesselSound&) = delete;
};

// Milliseconds since the first call in the process, on a clock that never goes back.
unsigned long GetTime();
