// Fakes for the device's own shell commands, answering from the device root.
#include "pxos/host/DeviceCommands.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CommandWords.h"
#include "FactoryScripts.h"
#include "pxos/FileSystem.h"
#include "pxos/host/CommandControl.h"

namespace pxos {
namespace device {

namespace {
using devcmd::Words;

// All device fakes share this one state, and each reads or changes it only under `lock`.
struct DeviceState {
  std::mutex lock;
  bool off = false;
  int syncs = 0;
  int volume = -1;
  int backlight = -1;
  int mfgMode = -1;
  std::string bootstrapVersion;
  std::map<std::string, int> blank;
  // Keyed by the exact prefix a fake was installed under, so several keys carry a trailing blank
  // ("echo ", "pxd-ctrl "); FailCommand adds that blank.
  std::map<std::string, std::pair<int, int>> failures;  // family -> (times left, exit code)
  std::function<void()> powerOffHook;
};
DeviceState& Devices() {
  static DeviceState* state = new DeviceState;  // lives until exit; fakes run on any thread
  return *state;
}

// Base-10 digits with an optional sign; "12x" and "" are rejected, while "-3" is accepted.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

const int kUsage = 2;       // exit code of a malformed line
const int kNotFound = 127;  // the shell's "not found"

// Installs one family: a scripted failure first, else the answer under the state's lock.
void Family(const std::string& prefix, std::function<int(DeviceState&, const std::vector<std::string>&)> answer) {
  // A scripted failure is used up before the answer runs, so FailCommand(p, 2) makes the next two
  // runs fail without touching state, and the third is answered normally.
  commands::InstallFake(prefix, [prefix, answer](const std::string& line) {
    DeviceState& s = Devices();
    std::unique_lock<std::mutex> g(s.lock);
    auto it = s.failures.find(prefix);
    if (it != s.failures.end() && it->second.first > 0) {
      --it->second.first;
      return commands::ExitStatus(it->second.second);
    }
    // Answers return plain exit codes; ExitStatus turns them into system()'s shape here, once for
    // every family.
    return commands::ExitStatus(answer(s, Words(line)));
  });
}

// "echo TEXT > /abs/path" (or ">/abs/path"): writes the words of TEXT, one blank apart, and a newline to the file
// of the device root; the folder must exist.
int Echo(std::vector<std::string> w) {
  // "echo 100 >/file": the redirection written against its file.
  if (w.size() >= 3 && w.back().size() > 1 && w.back()[0] == '>' && w.back()[1] == '/') {
    // Splits ">/f" into ">" and "/f", so ["echo","100",">/f"] becomes ["echo","100",">","/f"] and
    // passes the check below.
    const std::string path = w.back().substr(1);
    w.back() = ">";
    w.push_back(path);
  }
  // Needs "echo", at least one word of text, ">" and an absolute path; ">>" in that place is a
  // usage error.
  if (w.size() < 4 || w[w.size() - 2] != ">" || w.back().empty() || w.back()[0] != '/') return kUsage;
  std::string text = w[1];
  // Joins the words between "echo" and ">"; a second redirection among them is refused, not
  // written as text.
  for (size_t i = 2; i + 2 < w.size(); ++i) {
    if (w[i] == ">" || w[i] == ">>") return kUsage;
    text += " " + w[i];
  }
  const std::string& path = w.back();
  // For "/f" the folder is "", so a file directly under the root skips the folder check; for
  // "/a/b" it is "/a", which must already exist.
  const std::string folder = path.substr(0, path.rfind('/'));
  struct stat st;
  if (!folder.empty() && (pxos::Stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return 1;
  FILE* f = pxos::Fopen(path.c_str(), "w");
  if (f == nullptr) return 1;
  const bool ok = fprintf(f, "%s\n", text.c_str()) > 0;
  return (fclose(f) == 0 && ok) ? 0 : 1;
}
// The whole of a device file, "" when it can't be read.
std::string ReadDeviceFile(const char* path) {
  std::string text;
  FILE* f = pxos::Fopen(path, "r");
  if (f == nullptr) return text;
  char chunk[4096];
  // Reads in 4 KiB pieces until fread returns 0; a read error simply ends the text early.
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;) text.append(chunk, n);
  fclose(f);
  return text;
}

// True when any execute bit (owner, group or other) is set on a regular file.
bool Executable(const char* path) {
  struct stat st;
  return pxos::Stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

const char kAppFolder[] = "/PX/Base/Tollgate/";

// Queries of the board profile in the device root, as grep answers them: 0 found, 1 not.
void InstallBoardQueries() {
  // The leading blank is part of the prefix, so the line must start with it to be answered here.
  Family(" dmesg | grep BMA222", [](DeviceState&, const std::vector<std::string>&) {
    return ReadDeviceFile("/var/log/dmesg").find("BMA222") != std::string::npos ? 0 : 1;
  });
  Family("cat /proc/cmdline | grep -c mmcblk", [](DeviceState&, const std::vector<std::string>&) {
    return ReadDeviceFile("/proc/cmdline").find("mmcblk") != std::string::npos ? 0 : 1;
  });
  Family("ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x",
         [](DeviceState&, const std::vector<std::string>&) { return Executable("/usr/bin/mfgmode.sh") ? 0 : 1; });
  Family("grep root=/dev/mmcblk /proc/cmdline > /dev/null", [](DeviceState&, const std::vector<std::string>&) {
    return ReadDeviceFile("/proc/cmdline").find("root=/dev/mmcblk") != std::string::npos ? 0 : 1;
  });
  // The NOR flash region of the memory map: found when its line starts at 84000000.
  Family("grep px1000-nor /proc/iomem | cut -d '-' -f 1 | grep -c 84000000",
         [](DeviceState&, const std::vector<std::string>&) {
           // A "px1000-nor" line matches when the part before its first '-' contains "84000000",
           // e.g. "84000000-85ffffff : px1000-nor".
           std::istringstream map(ReadDeviceFile("/proc/iomem"));
           for (std::string line; std::getline(map, line);)
             if (line.find("px1000-nor") != std::string::npos &&
                 line.substr(0, line.find('-')).find("84000000") != std::string::npos)
               return 0;
           return 1;
         });
  // The base validation script of the factory program: its verdict line in /tmp.
  Family(std::string(kAppFolder) + "ValidateBase.sh", [](DeviceState&, const std::vector<std::string>&) {
    // Like the shell, a missing or non-executable script is "not found" (127), and no result file
    // is written.
    if (!Executable((std::string(kAppFolder) + "ValidateBase.sh").c_str())) return kNotFound;
    FILE* f = pxos::Fopen("/tmp/ValidateNANDResult", "w");
    if (f == nullptr) return 1;
    fputs("PASS: NOR, Mfg and NAND valid\n", f);
    return fclose(f) == 0 ? 0 : 1;
  });
}

// "get-bootstrap-version2 < /dev/<partition> > /abs/file": the boot loader's version into
// the file of the device root, as the shell's redirection makes it.
int BootstrapVersion(const std::string& version, const std::vector<std::string>& w) {
  // Needs at least "get-bootstrap-version2 < dev > /file"; the version text is written as is,
  // without an added newline.
  if (w.size() < 5 || w[1] != "<" || w[w.size() - 2] != ">" || w.back().empty() || w.back()[0] != '/') return kUsage;
  FILE* f = pxos::Fopen(w.back().c_str(), "w");
  if (f == nullptr) return 1;
  const bool ok = fwrite(version.data(), 1, version.size(), f) == version.size();
  return (fclose(f) == 0 && ok) ? 0 : 1;
}

// "mkdir -p /abs/path": every missing folder on the way, in the device root.
int MakeFoldersCommand(const std::vector<std::string>& w) {
  if (w.size() != 3 || w[1] != "-p" || w[2].empty() || w[2][0] != '/') return kUsage;
  struct stat st;
  // Walks each prefix ending at a '/': for "/a/b" it visits "/a", then "/a/b"; an existing
  // non-folder on the way fails with 1.
  for (size_t end = 1; end != std::string::npos;) {
    end = w[2].find('/', end + 1);
    const std::string folder = w[2].substr(0, end);
    if (pxos::Stat(folder.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return 1;
    } else if (pxos::Mkdir(folder.c_str(), 0755) != 0) {
      return 1;
    }
  }
  return 0;
}
}  // namespace

// Resets the recorded settings and any scripted failures, but keeps a hook set by OnPowerOff.
void InstallDeviceCommands() {
  {
    DeviceState& s = Devices();
    std::lock_guard<std::mutex> g(s.lock);
    s.off = false;
    s.syncs = 0;
    s.volume = s.backlight = s.mfgMode = -1;
    s.bootstrapVersion = "1.0.0\n";
    s.blank.clear();
    s.failures.clear();
  }
  // The factory scripts are installed first, so any prefix installed again below replaces theirs.
  InstallFactoryScripts();
  Family("sync", [](DeviceState& s, const std::vector<std::string>& w) {
    if (w.size() != 1) return kUsage;
    ++s.syncs;
    return 0;
  });
  // Installed outside Family so the hook runs after the lock is released; a hook that ends the
  // program or calls PoweredOff cannot deadlock.
  commands::InstallFake("poweroff", [](const std::string& line) {
    DeviceState& s = Devices();
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> g(s.lock);
      auto it = s.failures.find("poweroff");
      if (it != s.failures.end() && it->second.first > 0) {
        --it->second.first;
        return commands::ExitStatus(it->second.second);
      }
      // A malformed line fails without powering off.
      if (Words(line).size() != 1) return commands::ExitStatus(kUsage);
      s.off = true;
      hook = s.powerOffHook;
    }
    if (hook) hook();
    return 0;
  });
  // "get" only reports success: it prints nothing and changes no state.
  Family("pxd-ctrl ", [](DeviceState& s, const std::vector<std::string>& w) {
    if (w.size() == 4 && w[1] == "set" && IsNumber(w[3]) && (w[2] == "volume" || w[2] == "backlight")) {
      (w[2] == "volume" ? s.volume : s.backlight) = atoi(w[3].c_str());
      return 0;
    }
    if (w.size() == 3 && w[1] == "get" && (w[2] == "volume" || w[2] == "backlight")) return 0;
    return kUsage;
  });
  // Expects "fbctrl <device> set blank N" and keeps only the last N for each device.
  Family("fbctrl ", [](DeviceState& s, const std::vector<std::string>& w) {
    if (w.size() != 5 || w[2] != "set" || w[3] != "blank" || !IsNumber(w[4])) return kUsage;
    s.blank[w[1]] = atoi(w[4].c_str());
    return 0;
  });
  Family("echo ", [](DeviceState&, const std::vector<std::string>& w) { return Echo(w); });
  Family("mkdir -p ", [](DeviceState&, const std::vector<std::string>& w) { return MakeFoldersCommand(w); });
  Family("/usr/bin/mfgmode.sh", [](DeviceState& s, const std::vector<std::string>& w) {
    if (w.size() != 2 || !IsNumber(w[1])) return kUsage;
    // Checks the script's execute permission in the device root before the mode is recorded, so a
    // failed run leaves MfgModeSet unchanged.
    if (pxos::Access("/usr/bin/mfgmode.sh", X_OK) != 0) return kNotFound;
    s.mfgMode = atoi(w[1].c_str());
    return 0;
  });
  Family("get-bootstrap-version2 ",
         [](DeviceState& s, const std::vector<std::string>& w) { return BootstrapVersion(s.bootstrapVersion, w); });
  InstallBoardQueries();
}

// Adds the trailing blank of the families installed with one, so FailCommand("echo", ...) reaches
// the "echo " key; `times` of zero or less fails nothing.
void FailCommand(const std::string& prefix, int times, int code) {
  std::lock_guard<std::mutex> g(Devices().lock);
  std::string family = prefix;
  if (family == "pxd-ctrl" || family == "fbctrl" || family == "echo" || family == "get-bootstrap-version2") {
    family += ' ';
  }
  Devices().failures[family] = {times, code};
}

bool PoweredOff() {
  std::lock_guard<std::mutex> g(Devices().lock);
  return Devices().off;
}

void OnPowerOff(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(Devices().lock);
  Devices().powerOffHook = std::move(hook);
}

int Syncs() {
  std::lock_guard<std::mutex> g(Devices().lock);
  return Devices().syncs;
}

int DaemonVolume() {
  std::lock_guard<std::mutex> g(Devices().lock);
  return Devices().volume;
}

int DaemonBacklight() {
  std::lock_guard<std::mutex> g(Devices().lock);
  return Devices().backlight;
}

// Returns -1 for a device that never got a "set blank" line.
int FramebufferBlank(const std::string& device) {
  std::lock_guard<std::mutex> g(Devices().lock);
  auto it = Devices().blank.find(device);
  return it == Devices().blank.end() ? -1 : it->second;
}

void SetBootstrapVersion(const std::string& text) {
  std::lock_guard<std::mutex> g(Devices().lock);
  Devices().bootstrapVersion = text;
}

int MfgModeSet() {
  std::lock_guard<std::mutex> g(Devices().lock);
  return Devices().mfgMode;
}

}  // namespace device
}  // namespace pxos
