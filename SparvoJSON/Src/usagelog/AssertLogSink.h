// Where BaseUtils::Assert leaves its critical-error record: the usage log.
#pragma once

namespace SparvoInternal {
// Selects player 0's log when no profile is selected, then appends a critical-error record
// holding `text`. Never fails towards the caller. Does nothing while the usage log's own code
// runs on this thread, so an assertion raised inside it cannot re-enter it.
void AppendCriticalErrorRecord(const char* text);

// Marks the usage log's own code for the time of its life (nestable, per thread).
class LogCodeScope {
 public:
  LogCodeScope();
  ~LogCodeScope();
  LogCodeScope(const LogCodeScope&) = delete;
  LogCodeScope& operator=(const LogCodeScope&) = delete;
  static bool Active();
};
}  // namespace SparvoInternal
