// A device root that lives as long as its owner.
#include "pxos/host/ScopedDeviceRoot.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "pxos/host/DeviceImage.h"

namespace pxos {

ScopedDeviceRoot::ScopedDeviceRoot(const std::string& image, const std::string& pattern)
    : mPath(InstallDeviceImage(image, pattern)), mOwner(getpid()) {
  if (mPath.empty()) return;
  setenv("PX_DEVICE_ROOT", mPath.c_str(), 1);
  // Local times read the same on every machine.
  setenv("TZ", "UTC", 1);
  tzset();
}

ScopedDeviceRoot::~ScopedDeviceRoot() {
  if (mPath.empty() || getpid() != mOwner) return;
  const char* keep = std::getenv("PX_KEEP_ROOT");
  if (keep != nullptr && std::string(keep) == "1") {
    fprintf(stderr, "device root kept: %s\n", mPath.c_str());
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

}  // namespace pxos
