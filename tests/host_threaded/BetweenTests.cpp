// A whole run of this program starts each test as a process of its own would: the SDK
// stand-ins forget the sounds, reports, records and injected failures a test left.
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CartridgeControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "pxos/host/RtcControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  Plovix::Tessel::Host::ResetAudio();
  Plovix::Tessel::Host::SetCartridgeState(Plovix::Tessel::kCartridgeInserted);  // as the stand-in starts
  Plovix::Tessel::Host::ResetReports();
  Plovix::Tessel::Host::ResetUSB();
  Plovix::Tessel::Host::ResetVideo();
  Plovix::Tessel::Host::ResetAccelerometer();
  Plovix::Tessel::Host::ResetPower();
  Plovix::Tessel::Host::ClearListenerCalls();
  pxos::rtc::ResetCalendarClock();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
