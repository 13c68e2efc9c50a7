// A whole run of this program starts each test as a process of its own would: the library's
// singletons are made again on first use, the SDK stand-in forgets what it captured and what a
// test made of the platform, and the daemon wait is the library's own again.
#include "../common/JsonBetweenTests.h"
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "baseutils/DaemonWait.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetDataSingletons();
  Plovix::Tessel::Host::ResetPlatform();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
  SparvoInternal::SetDaemonWaitMsecs(SparvoInternal::kDaemonWaitMsecs);
});
}  // namespace
