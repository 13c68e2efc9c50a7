// The SDK output: rate clamp, mono widened to stereo, and the render callback. The streaming
// flag is shared by the player's thread and the audio thread: an atomic. Being inside the
// callback is a property of the audio thread, so a close from the player's thread during a
// callback still stops the stream and waits for it.
#include "sound/TesselSound.h"

#include <atomic>
#include <cstring>

#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "sound/SoundObject.h"

namespace {
using Plovix::Tessel::CAudioMPI;
using Plovix::Tessel::CDebugMPI;
using Plovix::Tessel::CKernelMPI;

std::atomic<void*> gSoundObject{nullptr};
std::atomic<bool> gStreaming{false};
thread_local bool tInCallback = false;
// Only the audio thread touches these, inside one callback.
short* gOutput = nullptr;
unsigned gFramesAsked = 0;
unsigned gFramesWritten = 0;

CDebugMPI& Debug() {
  static CDebugMPI* debug = new CDebugMPI(0x200);
  return *debug;
}
}  // namespace

unsigned long GetTime() {
  static const uint64_t origin = CKernelMPI().GetElapsedTimeAsUSecs();
  return static_cast<unsigned long>((CKernelMPI().GetElapsedTimeAsUSecs() - origin) / 1000u);
}

TesselSound::TesselSound(void* owner) : mOwner(owner) {
  CKernelMPI kernel;
  while (gStreaming.load()) kernel.TaskSleep(10);
  gSoundObject.store(owner);
  Debug().SetDebugLevel(Plovix::Tessel::kDbgLvlCritical);
}

TesselSound::~TesselSound() {
  Unload();
  gSoundObject.store(nullptr);
}

int TesselSound::Load(const char*) {
  if (mAudio == nullptr) mAudio = new CAudioMPI(nullptr);
  return 1;
}

int TesselSound::OpenDevice(int channels, int sampleSize, int sampleRate, int fragmentBytes, const char*) {
  mChannels = channels;
  mBitRate = channels * sampleRate * 16;
  mBytesPerFrame = channels * 2;
  Debug().DebugOut(Plovix::Tessel::kDbgLvlValuable,
                   "TesselSound::OpenDevice: channels=%d, sampleSize=%d, sampleRate=%d, fragmentSize=%d\n", channels,
                   sampleSize, sampleRate, fragmentBytes);
  if (sampleRate > 32000) {
    sampleRate = 32000;
  } else if (sampleRate > 16000 && sampleRate < 32000) {
    sampleRate = 16000;
  } else if (sampleRate < 16000) {
    sampleRate = 8000;
  }
  mSampleRate = sampleRate;
  Debug().DebugOut(Plovix::Tessel::kDbgLvlValuable, "%s: effective sampleRate=%d\n", "OpenDevice", sampleRate);
  void* none = nullptr;
  gSoundObject.compare_exchange_strong(none, mOwner);
  if (mAudio == nullptr) return 0;
  gStreaming.store(true);
  Plovix::Tessel::tAudioHeader header{0, 1, static_cast<uint16_t>(sampleRate), static_cast<uint32_t>(fragmentBytes)};
  mAudioId = mAudio->StartAudio(&header, nullptr, RenderCallback, 100, 255, 0, nullptr, 0, 0);
  return 1;
}

// Never more than the callback asked for.
int TesselSound::FillSoundBuffer(char* data, int bytes) {
  if (data == nullptr || bytes <= 0) {
    Debug().DebugOut(Plovix::Tessel::kDbgLvlCritical, "TesselSound::FillSoundBuffer( data=%p, size=%d ):  bad data!\n",
                     static_cast<void*>(data), bytes);
    return 0;
  }
  if (gOutput == nullptr || mBytesPerFrame <= 0) return 1;
  unsigned frames = static_cast<unsigned>(bytes) / static_cast<unsigned>(mBytesPerFrame);
  const unsigned room = gFramesAsked > gFramesWritten ? gFramesAsked - gFramesWritten : 0;
  if (frames > room) frames = room;
  short* out = gOutput + size_t{gFramesWritten} * 2;
  if (mChannels == 1) {
    for (unsigned i = 0; i < frames; ++i) {
      short s;
      std::memcpy(&s, data + 2 * i, 2);
      out[2 * i] = out[2 * i + 1] = s;
    }
  } else {
    std::memcpy(out, data, size_t{frames} * 4);
  }
  gFramesWritten += frames;
  return 1;
}

int TesselSound::CloseDevice() {
  if (mAudio == nullptr) return 0;
  gStreaming.store(false);
  if (tInCallback) return 0;  // the callback's answer ends the stream
  mAudio->StopAudio(mAudioId, 0);
  Debug().DebugOut(Plovix::Tessel::kDbgLvlValuable, "TesselSound::CloseDevice: StopAudio %d\n",
                   static_cast<int>(mAudioId));
  CKernelMPI kernel;
  while (mAudio->IsAudioPlaying(mAudioId)) kernel.TaskSleep(10);
  return 1;
}

int TesselSound::Unload() {
  CloseDevice();
  delete mAudio;
  mAudio = nullptr;
  return 1;
}

// What the sound object did not fill is silence.
int TesselSound::RenderCallback(unsigned short frames, short* out) {
  void* object = gSoundObject.load();
  if (object == nullptr || !gStreaming.load()) {
    Debug().DebugOut(Plovix::Tessel::kDbgLvlCritical, "RenderCallback: pSoundObject: %p, bStreaming: %s\n", object,
                     gStreaming.load() ? "true" : "false");
    return 0;
  }
  gOutput = out;
  gFramesAsked = frames;
  gFramesWritten = 0;
  tInCallback = true;
  static_cast<SoundObject*>(object)->FillSoundBuffer();
  tInCallback = false;
  const unsigned written = gFramesWritten;
  if (out != nullptr && written < frames) std::memset(out + size_t{written} * 2, 0, size_t{frames - written} * 4);
  gOutput = nullptr;
  if (!gStreaming.load()) return 0;
  return written == frames ? 1 : 2;
}
