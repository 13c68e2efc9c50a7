// A whole run of the plug-in's tests starts each test as a process of its own would: the data
// library's singletons are made again on first use, and the SDK stand-ins forget what a test
// made of them and what they recorded.
#include "../common/JsonBetweenTests.h"
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "FlashKobi/Host/FlashKobiControl.h"
#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetDataSingletons();
  Plovix::Tessel::Host::ResetPlatform();
  Plovix::Tessel::Host::ResetAccelerometer();
  Plovix::Tessel::Host::ResetPower();
  Plovix::Tessel::Host::ResetDisplay();
  Plovix::Tessel::Host::ClearListenerCalls();
  FlashKobi::Host::Reset();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
