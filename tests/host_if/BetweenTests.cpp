// A whole run of this program starts each test as a process of its own would: the sound
// recorder, the font map, the data library's singletons and the SDK stand-ins' records are fresh.
#include "../common/JsonBetweenTests.h"
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "sound/SoundTestSupport.h"
#include "text/KobiFontMap.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  SoundRecorder::Get().Clear();
  KobiFontMap::Destroy();
  pxtest::ResetDataSingletons();
  Plovix::Tessel::Host::ResetAudio();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
