/*
 * Writes a critical debug line saying a load was refused for lack of memory, naming the caller
 * and, when given, the path; any exception thrown while reporting is swallowed so the noexcept
 * promise holds.
 */
#include "scene/RefusedLoad.h"

#include <new>

#include "Plovix/Tessel/DebugMPI.h"

namespace scenememory {

void ReportRefusedLoad(const char* where, const char* path) noexcept {
  try {
    if (path)
      Plovix::Tessel::CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlCritical, "%s: out of memory, load of %s refused\n",
                                            where, path);
    else
      Plovix::Tessel::CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlCritical, "%s: out of memory, load refused\n",
                                            where);
  } catch (...) {
    // Not even the report fits: the refusal itself stands.
  }
}

}  // namespace scenememory
