// PX.FRLogging through the plug-in's debug object. The level file is written before the
// master level changes, so that the file never names a level the process did not take.
#include "debuglog/FRLoggingPlugin.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "entry/PluginDebug.h"
#include "pxos/FileSystem.h"
#include "values/ScriptText.h"

namespace {
const char kLogLevelFile[] = "/var/loglevel";
const int kLowestLevel = 1;
const int kHighestLevel = 5;

void Log(FnInfo* fn, Plovix::Tessel::tDebugLevel level) {
  if (fn->mArgCount < 1) return;
  ScriptText text(fn->mExtension, fn->mArgs[0]);
  debugMPI_.DebugOut(level, "%s\n", text.get() != nullptr ? text.get() : "");
}
}  // namespace

void FRLoggingPlugin::LogError(FnInfo* fn) { Log(fn, Plovix::Tessel::kDbgLvlCritical); }
void FRLoggingPlugin::LogWarning(FnInfo* fn) { Log(fn, Plovix::Tessel::kDbgLvlImportant); }
void FRLoggingPlugin::LogInfo(FnInfo* fn) { Log(fn, Plovix::Tessel::kDbgLvlNoteable); }
void FRLoggingPlugin::LogVerbose(FnInfo* fn) { Log(fn, Plovix::Tessel::kDbgLvlVerbose); }

void FRLoggingPlugin::GetLogLevel(FnInfo* fn) {
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, static_cast<int>(debugMPI_.GetMasterDebugLevel()));
}

void FRLoggingPlugin::SetLogLevel(FnInfo* fn) {
  if (fn->mArgCount < 1) return;
  int level = 0;
  fn->mExtension->GetInt(fn->mExtension, fn->mArgs[0], &level);
  if (level < kLowestLevel || level > kHighestLevel) {
    debugMPI_.DebugOut(kPluginError, "log level (%d) out of range at function %s, valid range is [%d, %d] \n", level,
                       "SetLogLevel", kLowestLevel, kHighestLevel);
    return;
  }
  FILE* file = pxos::FopenWritable(kLogLevelFile, "w");
  if (file == nullptr) {
    debugMPI_.DebugOut(kPluginError, "Can't open log level file at %s \n", kLogLevelFile);
    return;
  }
  // Flushed here: a buffered line that cannot be written only fails at close, too late.
  if (fprintf(file, "%d\n", level) < 0 || fflush(file) != 0) {
    const int error = errno;
    debugMPI_.DebugOut(kPluginError, "Can't set loglevel, fprintf(...) error, errno=%d (%s)\n", error, strerror(error));
  } else {
    debugMPI_.SetMasterDebugLevel(static_cast<Plovix::Tessel::tDebugLevel>(level));
  }
  fclose(file);
}
