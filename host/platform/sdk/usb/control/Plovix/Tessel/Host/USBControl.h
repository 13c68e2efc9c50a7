// Host only: scripting the USB device service stand-in, for tests.
#pragma once
#include <vector>
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/USBDeviceMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

TESSEL_API void SetUSBState(unsigned long word0, unsigned long word2 = 0);
// Sets the state GetUSBDeviceState reports and sends its event, at that moment.
TESSEL_API void InjectUSB(unsigned long word0, unsigned long word2 = 0, When when = Now());
// Every SetUSBDeviceWatchdog argument, in order.
TESSEL_API std::vector<unsigned long> USBWatchdogCalls();
TESSEL_API void ResetUSB();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
