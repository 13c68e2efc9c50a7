// A whole run of these tests starts each test as a process of its own would: the data
// library's singletons are made again on first use, and the SDK stand-ins forget what a test
// made of them and what they recorded.
#include "../common/PluginBetweenTests.h"
#include "DeviceRootEnvironment.h"

namespace {
const pxtest::BetweenTests kFresh(pxtest::ResetPluginWorld);
}  // namespace
