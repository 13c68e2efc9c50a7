// Test support: the process's device root and helpers on device files by logical path.
#include "DeviceRootEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "pxos/host/DeviceImage.h"
#include "pxos/host/ScopedDeviceRoot.h"

namespace fs = std::filesystem;

extern char** environ;

namespace pxtest {

namespace {
std::unique_ptr<pxos::ScopedDeviceRoot> gDevice;
std::string gRoot;
// The image as laid at start, copied back over the root before each test but the first.
std::string gPristine;
pid_t gOwner = 0;
int gStarted = 0;
}  // namespace

namespace {
std::map<std::string, std::string>& StartEnvironment() {
  static std::map<std::string, std::string> start;
  return start;
}

std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* equals = strchr(*e, '=');
    if (equals != nullptr) vars[std::string(*e, size_t(equals - *e))] = equals + 1;
  }
  return vars;
}
}  // namespace

int TestsStarted() { return gStarted; }
void NoteTestStarted() { ++gStarted; }

void SetUpDeviceRoot() {
  gDevice.reset(new pxos::ScopedDeviceRoot(PX_DEVICE_IMAGE_DIR));
  gPristine = pxos::InstallDeviceImage(PX_DEVICE_IMAGE_DIR, "/tmp/pxi.XXXXXX");
  if (!gDevice->ok() || gPristine.empty()) {
    fprintf(stderr, "cannot create a device root from %s\n", PX_DEVICE_IMAGE_DIR);
    std::exit(2);
  }
  gRoot = gDevice->path();
  gOwner = getpid();
  if (std::getenv("PX_DEBUG_QUIET") == nullptr) setenv("PX_DEBUG_QUIET", "1", 1);
  StartEnvironment() = Environment();
}

void TearDownDeviceRoot() {
  gDevice.reset();
  if (!gPristine.empty() && getpid() == gOwner) {
    std::error_code ec;
    fs::remove_all(gPristine, ec);
  }
}

namespace {
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

BetweenTests::BetweenTests(void (*reset)()) { Resets().push_back(reset); }

void RunBetweenTests() {
  // The environment as the run began (a test that names a platform through it, say): only what
  // changed is set again, so what the code under test read stays valid.
  const std::map<std::string, std::string> now = Environment();
  for (const auto& var : now) {
    if (StartEnvironment().count(var.first) == 0) unsetenv(var.first.c_str());
  }
  for (const auto& var : StartEnvironment()) {
    const auto found = now.find(var.first);
    if (found == now.end() || found->second != var.second) setenv(var.first.c_str(), var.second.c_str(), 1);
  }
  tzset();  // the time zone as TZ names it again
  for (void (*reset)() : Resets()) reset();
}

bool ResetDeviceRoot() {
  // The root's own folder stays (its path is in PX_DEVICE_ROOT and in what the code under test
  // keeps); only what is inside it is laid again.
  std::error_code ec;
  for (auto it = fs::directory_iterator(gRoot, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code gone;
    fs::remove_all(it->path(), gone);
    if (gone) return false;
  }
  if (ec) return false;
  fs::copy(gPristine, gRoot, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  return !ec;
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
