// A device root of the benchmark program's own: made empty at start, in force for the whole
// program (quiet debug output), removed at the end.
#pragma once
#include <stdlib.h>

#include <filesystem>

namespace bench {

struct DeviceRoot {
  char path[20] = "/tmp/pxb.XXXXXX";
  bool made = mkdtemp(path) != nullptr;

  DeviceRoot() {
    if (!made) return;
    setenv("PX_DEVICE_ROOT", path, 1);
    setenv("PX_DEBUG_QUIET", "1", 1);
  }
  ~DeviceRoot() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(path, ec);
  }
  DeviceRoot(const DeviceRoot&) = delete;
  DeviceRoot& operator=(const DeviceRoot&) = delete;
};

}  // namespace bench
