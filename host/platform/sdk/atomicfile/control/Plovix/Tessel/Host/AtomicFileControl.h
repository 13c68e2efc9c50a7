// Host only: control of the atomic-file service stand-in, for tests.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Makes the next fcloseAtomic fail at one stage.
enum class AtomicFault { None, Flush, Sync, Rename };
TESSEL_API void InjectAtomicFault(AtomicFault fault);
// Atomic writes opened and not yet closed or abandoned.
TESSEL_API int OpenAtomicCount();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
