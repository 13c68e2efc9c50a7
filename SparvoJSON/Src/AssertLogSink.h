// Where BaseUtils::Assert leaves its critical-error record: the usage log.
#pragma once

namespace SparvoInternal {
// Selects player 0's log when no profile is selected, then appends a critical-error record
// holding `text`. Never fails towards the caller.
void AppendCriticalErrorRecord(const char* text);
}  // namespace SparvoInternal
