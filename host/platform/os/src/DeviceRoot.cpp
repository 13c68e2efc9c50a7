// Logical device paths to host paths and back.
#include "pxos/DeviceRoot.h"

#include <cstdlib>

namespace pxos {

std::string DeviceRoot() {
  const char* root = std::getenv("PX_DEVICE_ROOT");
  if (root == nullptr || root[0] == '\0') return std::string();
  std::string r(root);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

static bool UnderRoot(const std::string& path, const std::string& root) {
  // Compare on a component boundary: "/tmp/pxr.1" is not under "/tmp/pxr".
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// True when a component of the path is "." or "..".
static bool HasDotComponent(const std::string& path) {
  const size_t n = path.size();
  for (size_t at = path.find("/."); at != std::string::npos; at = path.find("/.", at + 1)) {
    size_t end = at + 2;
    if (end < n && path[end] == '.') ++end;
    if (end == n || path[end] == '/') return true;
  }
  return false;
}

// Resolves "." and ".." in an absolute path as the device's own root does: ".." at "/" stays
// at "/", so no logical path climbs out of the device root. Paths without such components
// (nearly all) come back unchanged.
static std::string Confined(const std::string& path) {
  if (!HasDotComponent(path)) return path;
  std::string out;
  for (size_t start = 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      out.erase(out.empty() ? 0 : out.rfind('/'));
    } else if (!part.empty() && part != ".") {
      out += '/' + part;
    }
    start = end + 1;
  }
  if (out.empty() || path.back() == '/') out += '/';
  return out;
}

std::string HostPath(const std::string& logical) {
  const std::string root = DeviceRoot();
  if (root.empty() || logical.empty() || logical[0] != '/') return logical;
  if (UnderRoot(logical, root)) {
    const std::string rest = logical.substr(root.size());
    return rest.empty() ? logical : root + Confined(rest);
  }
  return root + Confined(logical);
}

std::string LogicalPath(const std::string& host) {
  const std::string root = DeviceRoot();
  if (root.empty() || !UnderRoot(host, root)) return host;
  std::string rest = host.substr(root.size());
  return rest.empty() ? std::string("/") : rest;
}

}  // namespace pxos
