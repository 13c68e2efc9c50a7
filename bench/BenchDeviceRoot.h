// A device root of the benchmark program's own, laid from the device image (so the device has
// its settings and manufacturing record), in force for the whole program with quiet debug
// output, and removed at the end.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pxos/DeviceImage.h"
#include "pxos/DeviceRoot.h"

namespace benchroot {

struct DeviceRoot {
  std::string path = pxos::InstallDeviceImage(PX_DEVICE_IMAGE_DIR, "/tmp/pxb.XXXXXX");
  bool made = !path.empty();
  DeviceRoot() {
    if (!made) return;
    setenv("PX_DEVICE_ROOT", path.c_str(), 1);
    setenv("PX_DEBUG_QUIET", "1", 1);
  }
  ~DeviceRoot() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(path, ec);
  }
  DeviceRoot(const DeviceRoot&) = delete;
  DeviceRoot& operator=(const DeviceRoot&) = delete;
};

inline void WriteDeviceFile(const std::string& logical, const std::string& bytes) {
  const std::filesystem::path host(pxos::HostPath(logical));
  std::filesystem::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace benchroot
