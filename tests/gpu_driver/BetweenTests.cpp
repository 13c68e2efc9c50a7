// A whole run of this program starts each test as a process of its own would: the driver's
// kept heap goes, the simulated core forgets its counts, submissions and injected failures, and
// the tests' counting allocator its counts and its fail point.
#include "../common/GpuBetweenTests.h"
#include "AsmTestSupport.h"
#include "DeviceRootEnvironment.h"
#include "pxos/host/CommandControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  pxtest::ResetGpu();
  tg4test::CountingAllocator::Reset();
  pxos::commands::ClearRecorded();
});
}  // namespace
