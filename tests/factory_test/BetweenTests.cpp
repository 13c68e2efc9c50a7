// A whole run of this program starts each test as a process of its own would: the command
// runner's record and the SDK stand-in's debug capture, level and clock are fresh, and the report
// socket's connect wait is the program's own again.
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "util/Sockets.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
  set_report_connect_msecs(kReportConnectMsecs);
});
}  // namespace
