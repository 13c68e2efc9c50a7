// The bench around the factory program's touch, cartridge and calibration tests: kernel
// modules, the controller's power line (GPIO 2130 through sysfs), the touch driver's "setcal",
// "killall", "mv -f", the cartridge script and the mount lines, "ls", "cat", and the report script.
#include "FactoryBench.h"

#include <sys/stat.h>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "CommandWords.h"
#include "pxos/FileSystem.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"

namespace pxos {
namespace factory {

namespace {
using devcmd::Words;

struct BenchState {
  std::mutex lock;
  std::set<std::string> modules;
  bool mounted = false;
};
BenchState& Bench() {
  static BenchState* state = new BenchState;  // lives until exit; fakes run on any thread
  return *state;
}

const int kBenchUsage = 2;
const char kGpioFolder[] = "/sys/devices/virtual/gpio/gpio2130";
const char kGpioTest[] = "[ -d /sys/devices/virtual/gpio/gpio2130 ] ";

bool IsFolder(const char* path) {
  struct stat st;
  return pxos::Stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  for (size_t end = 1; end != std::string::npos;) {
    end = path.find('/', end + 1);
    const std::string folder = path.substr(0, end);
    if (!IsFolder(folder.c_str()) && pxos::Mkdir(folder.c_str(), 0755) != 0) return false;
  }
  return true;
}

void RemoveFolder(const std::string& path) {
  for (const char* file : {"/direction", "/value"}) pxos::Unlink((path + file).c_str());
  pxos::Rmdir(path.c_str());
}

// "modprobe <module>" loads it, "modprobe -r <module>" unloads it (both succeed when already so).
int Modprobe(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  const int code = ToolCode("modprobe");
  if (code != 0) return commands::ExitStatus(code);
  std::lock_guard<std::mutex> g(Bench().lock);
  if (w.size() == 2 && w[1][0] != '-') {
    Bench().modules.insert(w[1]);
    return 0;
  }
  if (w.size() == 3 && w[1] == "-r") {
    Bench().modules.erase(w[2]);
    return 0;
  }
  return commands::ExitStatus(kBenchUsage);
}

// The power line's shell lines: "[ -d <gpio2130> ] || echo 2130 > /sys/class/gpio/export" makes
// the line's folder, "... && echo 2130 > /sys/class/gpio/unexport" removes it; the two "echo
// \"...\"" messages print only (their status is the test's).
int GpioLine(const std::string& line) {
  const std::string rest = line.substr(sizeof(kGpioTest) - 1);
  const bool exists = IsFolder(kGpioFolder);
  if (rest == "|| echo 2130 > /sys/class/gpio/export") {
    if (exists) return 0;
    return commands::ExitStatus(MakeFolders(kGpioFolder) ? 0 : 1);
  }
  if (rest == "&& echo 2130 > /sys/class/gpio/unexport") {
    if (!exists) return commands::ExitStatus(1);
    RemoveFolder(kGpioFolder);
    return 0;
  }
  if (rest == "|| echo \"Can not create virtual gpio port 2130\"") return 0;
  if (rest == "&& echo \"Can not release virtual gpio port 2130\"") return commands::ExitStatus(exists ? 0 : 1);
  return commands::ExitStatus(kBenchUsage);
}

// "mv -f <from> <to>" in the device root: a missing source fails.
int Move(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.size() != 4 || w[2].empty() || w[3].empty() || w[2][0] != '/' || w[3][0] != '/')
    return commands::ExitStatus(kBenchUsage);
  return commands::ExitStatus(pxos::Rename(w[2].c_str(), w[3].c_str()) == 0 ? 0 : 1);
}

// "<folder>SetupNANDCartridge.sh start|stop": mounts the cartridge at "/PX/Cart" or unmounts it.
int CartridgeScript(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.size() != 2 || (w[1] != "start" && w[1] != "stop")) return commands::ExitStatus(kBenchUsage);
  const int code = ToolCode("SetupNANDCartridge.sh");
  if (code != 0) return commands::ExitStatus(code);
  const bool start = w[1] == "start";
  if (start && !MakeFolders("/PX/Cart")) return commands::ExitStatus(1);
  SetCartridgeMounted(start);
  return 0;
}

// "ls <file>": 0 when the device file exists.
int List(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  struct stat st;
  if (w.size() != 2 || w[1][0] != '/') return commands::ExitStatus(kBenchUsage);
  return commands::ExitStatus(pxos::Stat(w[1].c_str(), &st) == 0 ? 0 : 2);
}

void Simple(const std::string& prefix, const std::string& tool) {
  commands::InstallFake(prefix, [tool](const std::string&) { return commands::ExitStatus(ToolCode(tool)); });
}
}  // namespace

void InstallFactoryBench(const std::string& folder) {
  {
    std::lock_guard<std::mutex> g(Bench().lock);
    Bench().modules.clear();
    Bench().mounted = false;
  }
  commands::InstallFake("modprobe ", Modprobe);
  commands::InstallFake(kGpioTest, GpioLine);
  commands::InstallFake("echo \"[ -d /sys/devices/virtual/gpio/gpio2130 ]", [](const std::string&) { return 0; });
  commands::InstallFake("mv -f ", Move);
  commands::InstallFake(folder + "SetupNANDCartridge.sh ", CartridgeScript);
  commands::InstallFake("mount | grep -c /PX/Cart", [](const std::string& line) {
    if (line != "mount | grep -c /PX/Cart") return commands::ExitStatus(kBenchUsage);
    return commands::ExitStatus(CartridgeMounted() ? 0 : 1);
  });
  commands::InstallFake("mount -o remount,rw /PX/Cart", [](const std::string& line) {
    if (line != "mount -o remount,rw /PX/Cart") return commands::ExitStatus(kBenchUsage);
    if (!CartridgeMounted()) return commands::ExitStatus(32);  // mount's "not mounted"
    return commands::ExitStatus(ToolCode("remount"));
  });
  commands::InstallFake("ls /", List);
  // "cat <file>" on its own prints the file: 0 when it exists.
  commands::InstallFake("cat /", [](const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 2) return commands::ExitStatus(kBenchUsage);
    FILE* f = pxos::Fopen(w[1].c_str(), "r");
    if (f == nullptr) return commands::ExitStatus(1);
    fclose(f);
    return 0;
  });
  Simple("setcal", "setcal");
  Simple("killall ", "killall");
  // The report script in the program's folder, as the program names it (with a double slash).
  Simple(folder + "/foot4i.sh ", "foot4i.sh");
}

bool ModuleLoaded(const std::string& module) {
  std::lock_guard<std::mutex> g(Bench().lock);
  return Bench().modules.count(module) != 0;
}

void SetModuleLoaded(const std::string& module, bool loaded) {
  std::lock_guard<std::mutex> g(Bench().lock);
  if (loaded)
    Bench().modules.insert(module);
  else
    Bench().modules.erase(module);
}

bool CartridgeMounted() {
  std::lock_guard<std::mutex> g(Bench().lock);
  return Bench().mounted;
}

void SetCartridgeMounted(bool mounted) {
  std::lock_guard<std::mutex> g(Bench().lock);
  Bench().mounted = mounted;
}

}  // namespace factory
}  // namespace pxos
