#include "DeviceRootEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "pxos/DeviceImage.h"

namespace fs = std::filesystem;

namespace pxtest {

namespace {
std::string gRoot;
}

void SetUpDeviceRoot() {
  gRoot = pxos::InstallDeviceImage(PX_DEVICE_IMAGE_DIR, "/tmp/pxr.XXXXXX");
  if (gRoot.empty()) {
    fprintf(stderr, "cannot create a device root from %s\n", PX_DEVICE_IMAGE_DIR);
    std::exit(2);
  }
  setenv("PX_DEVICE_ROOT", gRoot.c_str(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
  if (std::getenv("PX_DEBUG_QUIET") == nullptr) setenv("PX_DEBUG_QUIET", "1", 1);
}

void TearDownDeviceRoot() {
  if (gRoot.empty()) return;
  const char* keep = std::getenv("PX_KEEP_ROOT");
  if (keep == nullptr || std::string(keep) != "1") {
    std::error_code ec;
    fs::remove_all(gRoot, ec);
  }
}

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
