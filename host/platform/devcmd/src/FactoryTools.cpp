// Fakes for the factory program's outside tools, and the timed file fixture.
#include "pxos/host/FactoryTools.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "CommandWords.h"
#include "FactoryBench.h"
#include "Plovix/Tessel/Host/CoreState.h"
#include "pxos/FileSystem.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/I2cDevices.h"

namespace pxos {
namespace factory {

namespace {
using devcmd::Words;
using devcmd::WriteDeviceFile;

struct Setting {
  int code = 0;
  std::string line;
};
struct TimedWrite {
  std::string path;
  std::string content;
  uint64_t usecs;
};
struct ToolState {
  std::mutex lock;
  std::map<std::string, Setting> tools;
  int mfgSetFailures = 0;
  int mfgSetCode = 0;
  std::vector<TimedWrite> writes;
  bool timeSource = false;
};
ToolState& State() {
  static ToolState* state = new ToolState;  // lives until exit; fakes run on any thread
  return *state;
}

const char kPlayer[] = "/PX/Base/Flash/bin/saplayer ";
const char kMfgStore[] = "/var/mfgdata/";

Setting Get(const std::string& name) {
  std::lock_guard<std::mutex> g(State().lock);
  auto it = State().tools.find(name);
  return it == State().tools.end() ? Setting() : it->second;
}

// Runs tool `name`: its line goes to `resultFile` (when both are set), its code comes back.
int Run(const std::string& name, const std::string& resultFile) {
  const Setting s = Get(name);
  if (!resultFile.empty() && !s.line.empty()) WriteDeviceFile(resultFile, s.line + "\n");
  return commands::ExitStatus(s.code);
}

void Tool(const std::string& prefix, const std::string& name, const std::string& resultFile) {
  commands::InstallFake(prefix, [name, resultFile](const std::string&) { return Run(name, resultFile); });
}

// "<player> <folder><title>[?query]": the title's file name picks the setting.
int Player(const std::string& line) {
  std::string title = line.substr(sizeof(kPlayer) - 1);
  title = title.substr(0, title.find('?'));
  title = title.substr(title.rfind('/') + 1);
  const bool rms = title.compare(0, 8, "RMS_test") == 0;
  const bool buttons = title.compare(0, 12, "buttonTester") == 0;
  // The calibration titles leave their line in the touch driver's calibration file.
  const bool calibration = title == "Calibrate.swf" || title == "calibrate.swf";
  return Run(title, rms           ? "/tmp/RMSTestResult"
                    : buttons     ? "/tmp/buttonTesterResult"
                    : calibration ? "/flags/pointercal"
                                  : "");
}

int MfgData(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.size() == 5 && w[1] == "get" && w[3] == ">") {
    const std::string value = MfgDataValue(w[2]);
    // The shell makes the file before the tool runs; an unknown key leaves it empty.
    WriteDeviceFile(w[4], value.empty() ? "" : value + "\n");
    return commands::ExitStatus(value.empty() ? 1 : 0);
  }
  if (w.size() >= 4 && w[1] == "set") {
    {
      std::lock_guard<std::mutex> g(State().lock);
      if (State().mfgSetFailures > 0) {
        --State().mfgSetFailures;
        return commands::ExitStatus(State().mfgSetCode);
      }
    }
    std::string value = w[3];
    for (size_t i = 4; i < w.size(); ++i) value += " " + w[i];
    SetMfgDataValue(w[2], value);
    return 0;
  }
  return commands::ExitStatus(2);
}

// "arecord [-D dev] -r R -f F -d S file": a WAV header and S seconds of silence in the file,
// and S seconds of (virtual) time spent, as the tool blocks for its duration.
int Arecord(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  int seconds = -1;
  for (size_t i = 1; i + 1 < w.size(); ++i)
    if (w[i] == "-d") seconds = std::atoi(w[i + 1].c_str());
  if (seconds <= 0 || w.back().empty() || w.back()[0] != '/') return commands::ExitStatus(1);
  std::string wav("RIFF....WAVEfmt ");
  wav += std::string(static_cast<size_t>(seconds) * 32000, '\0');
  if (!WriteDeviceFile(w.back(), wav)) return commands::ExitStatus(1);
  Plovix::Tessel::Host::SleepMSecs(static_cast<unsigned long>(seconds) * 1000);
  return 0;
}

// "aplay [-t type] [-f format] [-c channels] [-D device] file": fails when the file is missing,
// as the tool does.
int Aplay(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  size_t i = 1;
  while (i + 1 < w.size() && (w[i] == "-t" || w[i] == "-f" || w[i] == "-c" || w[i] == "-D")) i += 2;
  if (i + 1 != w.size()) return commands::ExitStatus(1);
  FILE* f = pxos::Fopen(w[i].c_str(), "r");
  if (f == nullptr) return commands::ExitStatus(1);
  fclose(f);
  return 0;
}

uint64_t NextWrite() {
  std::lock_guard<std::mutex> g(State().lock);
  uint64_t next = UINT64_MAX;
  for (const TimedWrite& t : State().writes) next = std::min(next, t.usecs);
  return next;
}

void RunWrites(uint64_t now) {
  std::vector<TimedWrite> due;
  {
    std::lock_guard<std::mutex> g(State().lock);
    std::vector<TimedWrite>& all = State().writes;
    for (auto it = all.begin(); it != all.end();) {
      if (it->usecs <= now) {
        due.push_back(*it);
        it = all.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const TimedWrite& t : due) WriteDeviceFile(t.path, t.content);
}
}  // namespace

void InstallFactoryTools(const std::string& folder) {
  {
    std::lock_guard<std::mutex> g(State().lock);
    State().tools.clear();
    State().mfgSetFailures = 0;
    State().writes.clear();
  }
  const char* scripts[][2] = {{"ResetUnit.sh", "/tmp/ResetUnitResult"},
                              {"DisableMfg.sh", "/tmp/DisableMfgResult"},
                              {"DeleteMfg.sh", "/tmp/DeleteMfgResult"},
                              {"mkMfgCartSD.sh", "/tmp/mkMfgCartResult"},
                              {"FlashSPIBoot.sh", "/tmp/FlashSPIBootResult"},
                              {"ManADCCal.sh", "/tmp/ManADCCalResult"},
                              {"BackLightCal.sh", "/sys/class/backlight/px2000-pwm-bl/brightness"}};
  for (const auto& s : scripts) Tool(folder + s[0], s[0], s[1]);
  Tool("dmesg | fgrep mac= > /tmp/TestWiFiResult", "wifi", "/tmp/TestWiFiResult");
  Tool(folder + "new-calib ", "new-calib", "");
  Tool(folder + "scribo -m", "scribo", "");
  Tool("ts-rawtest", "ts-rawtest", "");
  Tool("ts-rawtest-optical", "ts-rawtest-optical", "");
  Tool("pxd", "pxd", "");  // the daemon's program, started again after a store
  commands::InstallFake("rm -f ", [](const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 3 || w[2].empty() || w[2][0] != '/') return commands::ExitStatus(2);
    pxos::Unlink(w[2].c_str());  // a missing file is no error with -f
    return 0;
  });
  InstallFactoryBench(folder);
  commands::InstallFake(kPlayer, Player);
  commands::InstallFake("mfgdata ", MfgData);
  commands::InstallFake("arecord ", Arecord);
  commands::InstallFake("aplay ", Aplay);
  i2c::InstallI2cCtl();
}

int ToolCode(const std::string& name) { return Get(name).code; }
std::string ToolLine(const std::string& name) { return Get(name).line; }

void SetTool(const std::string& name, int exitCode, const std::string& line) {
  std::lock_guard<std::mutex> g(State().lock);
  State().tools[name] = Setting{exitCode, line};
}

std::string MfgDataValue(const std::string& key) {
  FILE* f = pxos::Fopen((kMfgStore + key).c_str(), "r");
  if (f == nullptr) return "";
  char text[256] = "";
  const bool read = fgets(text, sizeof(text), f) != nullptr;
  fclose(f);
  return read ? std::string(text) : std::string();
}

void SetMfgDataValue(const std::string& key, const std::string& value) {
  pxos::Mkdir("/var/mfgdata", 0755);
  WriteDeviceFile(kMfgStore + key, value);
}

void FailMfgDataSet(int times, int exitCode) {
  std::lock_guard<std::mutex> g(State().lock);
  State().mfgSetFailures = times;
  State().mfgSetCode = exitCode;
}

void WriteFileAt(const std::string& path, const std::string& content, uint64_t msecs) {
  std::lock_guard<std::mutex> g(State().lock);
  if (!State().timeSource) {
    Plovix::Tessel::Host::AddVirtualTimeSource(NextWrite, RunWrites);
    State().timeSource = true;
  }
  State().writes.push_back(TimedWrite{path, content, msecs * 1000u});
}

}  // namespace factory
}  // namespace pxos
