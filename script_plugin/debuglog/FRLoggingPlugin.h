// PX.FRLogging: a script's lines in the device's debug output at four levels, and the
// process-wide debug level, which is also kept in "/var/loglevel" for later processes.
#pragma once
#include "PluginInterface.h"

class FRLoggingPlugin {
 public:
  static void LogError(FnInfo* fn);    // LogError(text): level 1
  static void LogWarning(FnInfo* fn);  // level 2
  static void LogInfo(FnInfo* fn);     // level 3
  static void LogVerbose(FnInfo* fn);  // level 5
  static void GetLogLevel(FnInfo* fn);
  static void SetLogLevel(FnInfo* fn);  // SetLogLevel(level), 1 to 5
};
