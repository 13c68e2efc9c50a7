// Critical-error records of BaseUtils::Assert. The usage log is not built yet: this is the
// single place that will hand the text to it.
#include "AssertLogSink.h"

namespace SparvoInternal {
void AppendCriticalErrorRecord(const char*) {}
}  // namespace SparvoInternal
