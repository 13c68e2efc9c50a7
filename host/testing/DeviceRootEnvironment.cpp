// Test support: the process's device root and helpers on device files by logical path.
#include "DeviceRootEnvironment.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pxos/host/ScopedDeviceRoot.h"

namespace fs = std::filesystem;

namespace pxtest {

namespace {
std::unique_ptr<pxos::ScopedDeviceRoot> gDevice;
std::string gRoot;
}  // namespace

void SetUpDeviceRoot() {
  gDevice.reset(new pxos::ScopedDeviceRoot(PX_DEVICE_IMAGE_DIR));
  if (!gDevice->ok()) {
    fprintf(stderr, "cannot create a device root from %s\n", PX_DEVICE_IMAGE_DIR);
    std::exit(2);
  }
  gRoot = gDevice->path();
  if (std::getenv("PX_DEBUG_QUIET") == nullptr) setenv("PX_DEBUG_QUIET", "1", 1);
}

void TearDownDeviceRoot() { gDevice.reset(); }

std::string Root() { return gRoot; }

std::string Host(const std::string& logical) { return gRoot + logical; }

bool Exists(const std::string& logical) { return fs::exists(Host(logical)); }

bool IsDir(const std::string& logical) {
  struct stat st;
  return stat(Host(logical).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

mode_t ModeOf(const std::string& logical) {
  struct stat st;
  return stat(Host(logical).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string ReadFile(const std::string& logical) {
  std::ifstream in(Host(logical), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& logical, const std::string& content) {
  fs::path p(Host(logical));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

void MakeDirs(const std::string& logical) { fs::create_directories(Host(logical)); }

void RemoveAll(const std::string& logical) {
  std::error_code ec;
  fs::remove_all(Host(logical), ec);
}

}  // namespace pxtest
