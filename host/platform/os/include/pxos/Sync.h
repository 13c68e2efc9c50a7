// Sync seam: flushing the file systems.
#pragma once
#include "pxos/Export.h"

namespace pxos {

// Flushes file systems (sync). On the host it flushes nothing outside the device root.
PXOS_API void SyncFileSystems();

}  // namespace pxos
