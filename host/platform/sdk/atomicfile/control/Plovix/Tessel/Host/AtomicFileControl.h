// Host only: control of the atomic-file service stand-in, for tests.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Makes the next fcloseAtomic fail at one stage.
enum class AtomicFault { None, Flush, Sync, Rename };
TESSEL_API void InjectAtomicFault(AtomicFault fault);
// Steps of a write at which a test may act as another process would: a new shadow has just
// got its name (`shadow`, a device path), and a commit is about to look at its shadow. The hook
// runs on the writing thread with the service's lock held, so it must not call the service.
enum class AtomicStep { ShadowNamed, Committing };
using AtomicStepHook = void (*)(AtomicStep step, const char* shadow, void* context);
// Null for none (the default).
TESSEL_API void SetAtomicStepHook(AtomicStepHook hook, void* context);
// Atomic writes opened and not yet closed or abandoned.
TESSEL_API int OpenAtomicCount();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
