// Arbitrary "/tmp/aclcal" text through the accelerometer test's loading step: the record is
// read, and the chip gets either every offset command or none of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "TollgateRoot.h"
#include "globals/Globals.h"
#include "hwtests/motion/AccelTest.h"
#include "pxos/host/CommandControl.h"

namespace {
std::string gFile;

// A device root of its own with "/tmp"; the tool leaves the file as the input wrote it, and
// every chip command succeeds.
bool SetUpRoot() {
  if (!tollgatefuzz::MakeRoot("tgacl", {"/tmp"})) return false;
  gFile = tollgatefuzz::Root() + "/tmp/aclcal";
  pxos::commands::InstallFake("mfgdata get aclcal > /tmp/aclcal", [](const std::string&) { return 0; });
  pxos::commands::InstallFake("i2c-ctl ", [](const std::string&) { return 0; });
  pxos::commands::InstallFake("pxd-ctrl ", [](const std::string&) { return 0; });
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpRoot();
  if (!ready) abort();
  tollgatefuzz::PutFile(gFile, data, size);
  gBMA222 = static_cast<int>(size & 1);  // both chips, all four families
  gPlatformFamily = static_cast<int>((size >> 1) & 3);
  pxos::commands::ClearRecorded();
  int chipCommands = 0;
  int result = 0;
  {
    CAccelTest test(nullptr, nullptr);
    result = test.LoadCalibration();
    for (const std::string& line : pxos::commands::Recorded()) chipCommands += line.rfind("i2c-ctl ", 0) == 0;
  }
  const int all = gBMA222 != 0 ? 7 : 5;
  if (!(result == 0 && chipCommands == all) && !(result == -1 && chipCommands == 0)) abort();
  Plovix::Tessel::Host::ClearCapturedDebug();
  pxos::commands::ClearRecorded();
  return 0;
}
