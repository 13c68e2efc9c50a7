// Maps a logical device path ("/PX/Bulk/settings.cfg") to the path on this machine.
// PX_DEVICE_ROOT unset or empty: identity (the device build). Set: the root folder is
// prefixed to every absolute path. Applied only at the call into the OS; paths handed
// back to callers stay logical.
#pragma once
#include <string>
#include "pxos/Export.h"

namespace pxos {

// The device root in force ("" when none). Read from the environment on every call so
// that a test process may set it before the first file access.
PXOS_API std::string DeviceRoot();

// Logical path -> host path. Paths already under the root are returned unchanged (their ".."
// stops at the root), and so are relative paths that stay inside the working folder; a relative
// path whose ".." climbs above it is resolved inside the root (from the working folder's device
// path when the folder lies in the root, else from the device's "/"), so it never leaves it.
PXOS_API std::string HostPath(const std::string& logical);

// Host path -> logical path (strips the root prefix when present).
PXOS_API std::string LogicalPath(const std::string& host);

}  // namespace pxos
