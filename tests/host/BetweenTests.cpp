// A whole run of this program starts each test as a process of its own would: the SDK
// stand-in's debug capture, level and clock, the calendar clock and the command runner's
// record as a fresh process has them.
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "pxos/host/RtcControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxos::rtc::ResetCalendarClock();
  Plovix::Tessel::Host::ResetPlatform();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
