// A device root of a benchmark program's own, made from nothing and removed at the end.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pxos/DeviceRoot.h"

namespace benchroot {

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
};

inline void WriteDeviceFile(const std::string& logical, const std::string& bytes) {
  const std::filesystem::path host(pxos::HostPath(logical));
  std::filesystem::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace benchroot
