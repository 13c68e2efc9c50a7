// Host only: a fresh device root laid from the device image, in force (PX_DEVICE_ROOT, TZ=UTC)
// while the object lives and removed with it unless PX_KEEP_ROOT=1. Only the process that
// laid it removes it: a forked child (a death test) leaves its parent's root alone. Used by the
// test main, the benchmark programs and the launcher stand-in.
#pragma once
#include <sys/types.h>
#include <string>
#include "pxos/Export.h"

namespace pxos {

class PXOS_API ScopedDeviceRoot {
 public:
  // `pattern` is a mkdtemp pattern; keep it short (local socket paths hold 108 bytes).
  explicit ScopedDeviceRoot(const std::string& image, const std::string& pattern = "/tmp/pxr.XXXXXX");
  ~ScopedDeviceRoot();
  ScopedDeviceRoot(const ScopedDeviceRoot&) = delete;
  ScopedDeviceRoot& operator=(const ScopedDeviceRoot&) = delete;

  bool ok() const { return !mPath.empty(); }
  const std::string& path() const { return mPath; }  // host path, "" when it could not be laid

 private:
  std::string mPath;
  pid_t mOwner;
};

}  // namespace pxos
