// Symbolic links at device paths, read through the device root.
#include "pxos/Link.h"

#include <unistd.h>
#include <string>

#include "pxos/DeviceRoot.h"

namespace pxos {

ssize_t Readlink(const char* path, char* buffer, size_t size) {
  return ::readlink(HostPath(path).c_str(), buffer, size);
}

}  // namespace pxos
