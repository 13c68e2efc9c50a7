// The framework library's debug object.
#include "internal/LibraryDebug.h"

namespace {
Plovix::Tessel::CDebugMPI debugMPI_(512);
}  // namespace

Plovix::Tessel::CDebugMPI& LibraryDebug() { return debugMPI_; }
