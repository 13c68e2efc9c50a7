// The assert report of the library's low-level folders, so that they need not include BaseUtils.h.
#pragma once

namespace SparvoInternal {
// Reports `message` as BaseUtils::Assert does for a false condition, naming `file` and `line`.
void AssertReport(char const* file, int line, char const* message);
}  // namespace SparvoInternal
