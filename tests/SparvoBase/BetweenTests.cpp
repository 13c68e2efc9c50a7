// A whole run of this program starts each test as a process of its own would: the display
// stand-in forgets the surfaces, layers and swaps a test left, the SDK stand-in what it
// captured.
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  Plovix::Tessel::Host::ResetDisplay();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
