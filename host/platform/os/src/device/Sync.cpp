// Sync seam, device side.
#include "pxos/Sync.h"

#include <unistd.h>

namespace pxos {

void SyncFileSystems() { sync(); }

}  // namespace pxos
