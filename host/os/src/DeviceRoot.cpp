// Logical device paths to host paths and back.
#include "pxos/DeviceRoot.h"

#include <cstdlib>

namespace pxos {

// An unset or empty PX_DEVICE_ROOT yields "", which makes HostPath and LogicalPath return their
// input unchanged; trailing slashes are trimmed, so "/tmp/r//" becomes "/tmp/r", while "/" stays
// "/".
std::string DeviceRoot() {
  const char* root = std::getenv("PX_DEVICE_ROOT");
  if (root == nullptr || root[0] == '\0') return std::string();
  std::string r(root);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

static bool UnderRoot(const std::string& path, const std::string& root) {
  // Compare on a component boundary: "/tmp/pxr.1" is not under "/tmp/pxr".
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

std::string HostPath(const std::string& logical) {
  const std::string root = DeviceRoot();
  // Relative paths pass through untouched; only absolute logical paths are moved under the root.
  if (root.empty() || logical.empty() || logical[0] != '/') return logical;
  // A path already inside the root is not prefixed a second time.
  if (UnderRoot(logical, root)) return logical;
  return root + logical;
}

std::string LogicalPath(const std::string& host) {
  const std::string root = DeviceRoot();
  if (root.empty() || !UnderRoot(host, root)) return host;
  std::string rest = host.substr(root.size());
  // The root itself maps back to "/".
  return rest.empty() ? std::string("/") : rest;
}

}  // namespace pxos
