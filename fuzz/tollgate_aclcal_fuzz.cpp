// Arbitrary "/tmp/aclcal" text through the accelerometer test's loading step: the record is
// read, and the chip gets either every offset command or none of them.
#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "globals/Globals.h"
#include "pxos/host/CommandControl.h"
#include "tests/AccelTest.h"

namespace {
std::string gRoot;
std::string gFile;

void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

// A device root of its own with "/tmp"; the tool leaves the file as the input wrote it, and
// every chip command succeeds.
bool SetUpRoot() {
  char pattern[] = "/dev/shm/tgacl.XXXXXX";
  char fallback[] = "/tmp/tgacl.XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) return false;
  gRoot = made;
  atexit(RemoveRoot);
  setenv("PX_DEVICE_ROOT", gRoot.c_str(), 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  mkdir((gRoot + "/tmp").c_str(), 0755);
  gFile = gRoot + "/tmp/aclcal";
  pxos::commands::InstallFake("mfgdata get aclcal > /tmp/aclcal", [](const std::string&) { return 0; });
  pxos::commands::InstallFake("i2c-ctl ", [](const std::string&) { return 0; });
  pxos::commands::InstallFake("pxd-ctrl ", [](const std::string&) { return 0; });
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpRoot();
  if (!ready) abort();
  FILE* f = fopen(gFile.c_str(), "wb");
  if (f == nullptr) abort();
  fwrite(data, 1, size, f);
  fclose(f);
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
