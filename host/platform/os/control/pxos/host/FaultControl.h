// Host only: failing storage for tests. Arms the n-th write, fsync, rename or close made
// through the pxos wrappers to fail with EIO, as a worn or pulled medium would.
#pragma once
#include "pxos/Export.h"

namespace pxos {
namespace faults {

enum class Call { Write, Fsync, Rename, Close };

// The n-th call of that kind from now on (1: the next one) fails with EIO and does nothing
// (a failed close still releases the descriptor). Each kind holds one armed fault; 0 disarms it.
PXOS_API void FailNth(Call call, unsigned n);
// True while an armed fault of that kind has not fired yet.
PXOS_API bool Armed(Call call);
PXOS_API void DisarmAll();

}  // namespace faults
}  // namespace pxos
