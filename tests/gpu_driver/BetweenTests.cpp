// A whole run of this program starts each test as a process of its own would: the driver's
// kept heap goes and the simulated core forgets its counts, submissions and injected failures.
#include "../common/GpuBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "pxos/host/CommandControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetGpu();
  pxos::commands::ClearRecorded();
});
}  // namespace
