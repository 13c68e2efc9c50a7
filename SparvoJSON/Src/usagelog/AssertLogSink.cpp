// Critical-error records of BaseUtils::Assert, and the guard that keeps the usage log from
// re-entering itself through an assertion of its own.
#include "usagelog/AssertLogSink.h"

#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>

namespace SparvoInternal {

namespace {
thread_local int tLogCodeDepth = 0;
}

LogCodeScope::LogCodeScope() { ++tLogCodeDepth; }
LogCodeScope::~LogCodeScope() { --tLogCodeDepth; }
bool LogCodeScope::Active() { return tLogCodeDepth > 0; }

void AppendCriticalErrorRecord(const char* text) {
  // An assertion from inside the log (or from this very call) is still reported to the
  // SDK by the caller; only its record is left out.
  if (LogCodeScope::Active()) return;
  LogCodeScope scope;
  CLogFile* log = CLogFile::Instance();
  if (log == nullptr) return;
  if (!log->IsProfileSet()) log->SetCurrentProfile(kPlayerID_0);
  LogData::Sparvo::CCriticalError record(text);
  log->Append(record);
}

}  // namespace SparvoInternal
