// A whole run of this program starts each test as a process of its own would: the data
// library's singletons (the usage log), the SDK stand-in's debug capture, level and clock and the command record are
// fresh.
#include "../common/JsonBetweenTests.h"
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetDataSingletons();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
