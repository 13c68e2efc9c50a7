// Reading symbolic links at device paths ("/proc/self/exe").
#pragma once
#include <sys/types.h>
#include "pxos/Export.h"

namespace pxos {

// readlink() of a device path: the link's text, not terminated; -1 with errno set.
PXOS_API ssize_t Readlink(const char* path, char* buffer, size_t size);

}  // namespace pxos
