// Arbitrary "TollgateConfig.txt" files through CSysConfig: reading, every getter, and the
// _TestBoot rewrite followed by a second read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "config/SysConfig.h"
#include "pxos/host/CommandControl.h"

namespace {
std::string gRoot;
std::string gFile;

void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

// A device root of its own: the program's link and resource folder, and a "sync" that succeeds.
bool SetUpRoot() {
  // Memory-backed when the machine has it: every run rewrites the file and syncs it.
  char pattern[] = "/dev/shm/tgfz.XXXXXX";
  char fallback[] = "/tmp/tgfz.XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) return false;
  const std::string root = made;
  gRoot = root;
  atexit(RemoveRoot);
  setenv("PX_DEVICE_ROOT", root.c_str(), 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  for (const char* dir : {"/proc", "/proc/self", "/PX", "/PX/Base", "/PX/Base/Tollgate", "/PX/Base/Tollgate/rsrc"})
    mkdir((root + dir).c_str(), 0755);
  if (symlink("/PX/Base/Tollgate/Tollgate", (root + "/proc/self/exe").c_str()) != 0) return false;
  gFile = root + "/PX/Base/Tollgate/rsrc/TollgateConfig.txt";
  pxos::commands::InstallFake("sync", [](const std::string&) { return 0; });
  return true;
}

void ReadAll(CSysConfig& config) {
  config.ReadConfigFile();
  Glib::ustring text;
  int value = 0;
  config.GetDebugLevel();
  config.GetBacklightDefault();
  config.SetBacklightDefault(256);
  config.GetBacklightMin();
  config.GetBacklightMax();
  config.GetValidBoardRev(text);
  config.GetMic_Recording_Time(value);
  config.GetLCD_combined_test(value);
  config.GetBL_dim_value(value);
  for (auto getter : {&CSysConfig::GetCalib_Opts, &CSysConfig::GetPanel_Type, &CSysConfig::GetRMSAllLimit,
                      &CSysConfig::GetRMSAvgLimit, &CSysConfig::GetRMSMaxAbsErrLimit,
                      &CSysConfig::GetRMSMaxAbsErrLimitX, &CSysConfig::GetRMSMaxAbsErrLimitY,
                      &CSysConfig::GetRMSMaxAbsErrLimitX_L, &CSysConfig::GetRMSMaxAbsErrLimitY_L,
                      &CSysConfig::GetRMSTouchToTargetLimit})
    (config.*getter)(text);
  for (auto getter : {&CSysConfig::GetTR_maxX, &CSysConfig::GetTR_minX, &CSysConfig::GetTR_maxY,
                      &CSysConfig::GetTR_minY, &CSysConfig::GetTR_touchX, &CSysConfig::GetTR_touchY,
                      &CSysConfig::GetTR_sresX, &CSysConfig::GetTR_sresY})
    (config.*getter)();
  config.SkipBoardRevValidation();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpRoot();
  if (!ready) abort();
  FILE* f = fopen(gFile.c_str(), "wb");
  if (f == nullptr) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  CSysConfig config;
  ReadAll(config);
  if (config.WriteConfigFile(static_cast<int>(size % 3)) != 0) abort();  // the file is there
  CSysConfig again;
  ReadAll(again);
  Plovix::Tessel::Host::ClearCapturedDebug();  // the trace capture and the command record
  pxos::commands::ClearRecorded();             // would grow run by run
  return 0;
}
