// Loads that run out of memory are refused, never passed on to the caller as an exception.
#pragma once

namespace scenememory {

// Logs that the load of `path` (may be null) by `where` was refused for lack of memory. Throws nothing:
// memory may still be short while it runs.
void ReportRefusedLoad(const char* where, const char* path) noexcept;

}  // namespace scenememory
