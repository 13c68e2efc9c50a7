// Sync seam, host side: this machine's file systems are not ours to flush.
#include "pxos/Sync.h"

namespace pxos {

void SyncFileSystems() {}

}  // namespace pxos
