// Logical device paths to host paths and back.
#include "pxos/DeviceRoot.h"

#include <unistd.h>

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

// True when the relative path's ".." components climb above the folder it starts from.
static bool ClimbsOut(const std::string& relative) {
  int depth = 0;
  for (size_t start = 0; start <= relative.size();) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const size_t length = end - start;
    if (length == 2 && relative.compare(start, 2, "..") == 0) {
      if (--depth < 0) return true;
    } else if (length != 0 && !(length == 1 && relative[start] == '.')) {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

std::string HostPath(const std::string& logical) {
  const std::string root = DeviceRoot();
  if (root.empty() || logical.empty()) return logical;
  if (logical[0] != '/') {
    // Relative to the working folder, as on the device. One that climbs above it could leave
    // the root: it is resolved from the working folder's device path when that lies inside the
    // root, else from the device's "/", and its ".." stops there.
    if (!ClimbsOut(logical)) return logical;
    char cwd[4096];
    const bool inside = getcwd(cwd, sizeof(cwd)) != nullptr && UnderRoot(cwd, root);
    return root + Confined((inside ? LogicalPath(cwd) + "/" : std::string("/")) + logical);
  }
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
