// Host only: lays a device image (a folder of the repository) into a new device root.
#pragma once
#include <string>
#include "pxos/Export.h"

namespace pxos {

// Creates a fresh root folder from `pattern` (mkdtemp, e.g. "/tmp/pxr.XXXXXX") and copies
// `image` into it, leaving out the ".keep" placeholders. Returns the root, or "" on failure.
PXOS_API std::string InstallDeviceImage(const std::string& image, const std::string& pattern);

}  // namespace pxos
