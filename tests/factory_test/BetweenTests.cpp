// A whole run of this program starts each test as a process of its own would: the command
// runner's record and the SDK stand-in's debug capture, level and clock are fresh.
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
