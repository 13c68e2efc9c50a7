// A device root of the benchmark program's own, laid from the device image (so the device has
// its settings and manufacturing record), in force for the whole program with quiet debug
// output, and removed at the end.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pxos/DeviceRoot.h"
#include "pxos/host/ScopedDeviceRoot.h"

namespace benchroot {

struct DeviceRoot : pxos::ScopedDeviceRoot {
  DeviceRoot() : pxos::ScopedDeviceRoot(PX_DEVICE_IMAGE_DIR, "/tmp/pxb.XXXXXX") {
    if (ok()) setenv("PX_DEBUG_QUIET", "1", 1);
  }
};

inline void WriteDeviceFile(const std::string& logical, const std::string& bytes) {
  const std::filesystem::path host(pxos::HostPath(logical));
  std::filesystem::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace benchroot
