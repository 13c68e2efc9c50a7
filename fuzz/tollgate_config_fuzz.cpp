// Arbitrary "TollgateConfig.txt" files through CSysConfig: reading, every getter, and the
// _TestBoot rewrite followed by a second read.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "TollgateRoot.h"
#include "config/SysConfig.h"
#include "pxos/host/CommandControl.h"

namespace {
std::string gFile;

// A device root of its own: the program's link and resource folder, and a "sync" that succeeds.
bool SetUpRoot() {
  if (!tollgatefuzz::MakeRoot(
          "tgfz", {"/proc", "/proc/self", "/PX", "/PX/Base", "/PX/Base/Tollgate", "/PX/Base/Tollgate/rsrc"}))
    return false;
  const std::string& root = tollgatefuzz::Root();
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
  for (auto getter :
       {&CSysConfig::GetCalib_Opts, &CSysConfig::GetPanel_Type, &CSysConfig::GetRMSAllLimit,
        &CSysConfig::GetRMSAvgLimit, &CSysConfig::GetRMSMaxAbsErrLimit, &CSysConfig::GetRMSMaxAbsErrLimitX,
        &CSysConfig::GetRMSMaxAbsErrLimitY, &CSysConfig::GetRMSMaxAbsErrLimitX_L, &CSysConfig::GetRMSMaxAbsErrLimitY_L,
        &CSysConfig::GetRMSTouchToTargetLimit})
    (config.*getter)(text);
  for (auto getter :
       {&CSysConfig::GetTR_maxX, &CSysConfig::GetTR_minX, &CSysConfig::GetTR_maxY, &CSysConfig::GetTR_minY,
        &CSysConfig::GetTR_touchX, &CSysConfig::GetTR_touchY, &CSysConfig::GetTR_sresX, &CSysConfig::GetTR_sresY})
    (config.*getter)();
  config.SkipBoardRevValidation();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpRoot();
  if (!ready) abort();
  tollgatefuzz::PutFile(gFile, data, size);
  CSysConfig config;
  ReadAll(config);
  if (config.WriteConfigFile(static_cast<int>(size % 3)) != 0) abort();  // the file is there
  CSysConfig again;
  ReadAll(again);
  Plovix::Tessel::Host::ClearCapturedDebug();  // the trace capture and the command record
  pxos::commands::ClearRecorded();             // would grow run by run
  return 0;
}
