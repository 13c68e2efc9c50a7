// The low-level folders' assert report, handed to BaseUtils.
#include "baseutils/AssertReport.h"

#include <SparvoJSON/BaseUtils.h>

namespace SparvoInternal {
void AssertReport(char const* file, int line, char const* message) {
  BaseUtils::Instance()->Assert(0, file, line, "%s", message);
}
}  // namespace SparvoInternal
