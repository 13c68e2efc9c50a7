// A whole run of this program starts each test as a process of its own would: the library's
// singletons are made again on first use, the SDK stand-in forgets what it captured and what a
// test made of the platform.
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/Milestones.h>
#include <SparvoJSON/SystemData.h>
#include "../common/SdkBetweenTests.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/PlatformControl.h"

namespace {
const pxtest::BetweenTests kFresh([] {
  CLogFile::Destroy();
  delete CSystemData::mInstance;
  CSystemData::mInstance = nullptr;
  delete CMilestones::mpInstance;
  CMilestones::mpInstance = nullptr;
  delete BaseUtils::mInstance;
  BaseUtils::mInstance = nullptr;
  Plovix::Tessel::Host::ResetPlatform();
  pxtest::ResetDebugAndClock();
  pxtest::ResetCommandRecord();
});
}  // namespace
