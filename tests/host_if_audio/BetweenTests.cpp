// A whole run of this program starts each test as a process of its own would: the sound
// recorder, the fake decoder library's counters (the library stays loaded) and the SDK
// stand-ins' records are fresh.
#include <dlfcn.h>

#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "FakeSoundCounts.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "sound/SoundTestSupport.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  SoundRecorder::Get().Clear();
  if (void* lib = dlopen("libfakesnd.so", RTLD_NOW | RTLD_NOLOAD)) {
    if (auto* counts = static_cast<FakeSoundCounts*>(dlsym(lib, "gFakeSoundCounts"))) *counts = FakeSoundCounts{};
    dlclose(lib);  // the reference NOLOAD took
  }
  Plovix::Tessel::Host::ResetAudio();
  Plovix::Tessel::Host::ClearCapturedAudioStream();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
