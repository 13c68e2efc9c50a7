// Command runner, host side: records command lines and answers them with fakes; nothing runs.
#include "pxos/CommandRunner.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pxos/host/CommandControl.h"

namespace pxos {

namespace {
struct RunnerState {
  std::mutex lock;
  std::map<std::string, commands::Fake> fakes;
  std::vector<std::string> recorded;
  int unknown = 0;
  std::map<int, int> finished;  // pseudo process id -> wait status
  int nextPid = 1000;
};
RunnerState& State() {
  static RunnerState* state = new RunnerState;  // lives until exit; used from any thread
  return *state;
}

// Records the line and answers it with the fake of the longest matching prefix, or -1.
int RunFake(const char* command) {
  RunnerState& s = State();
  commands::Fake fake;
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.recorded.emplace_back(command);
    std::string line(command);
    size_t best = 0;
    bool found = false;
    for (const auto& entry : s.fakes) {
      if (line.compare(0, entry.first.size(), entry.first) == 0 && (!found || entry.first.size() >= best)) {
        best = entry.first.size();
        fake = entry.second;
        found = true;
      }
    }
    if (!found) {
      ++s.unknown;
      fprintf(stderr, "pxos: command not run on the host (no fake installed): %s\n", command);
      return -1;
    }
  }
  return fake(command);
}
}  // namespace

int System(const char* command) {
  if (command == nullptr) return 0;  // system(NULL): "no shell available" on the host
  return RunFake(command);
}

int SpawnProcess(const char* path, char* const argv[]) {
  if (path == nullptr || argv == nullptr) return -1;
  std::string line(path);
  for (int i = 1; argv[0] != nullptr && argv[i] != nullptr; ++i) line += std::string(" ") + argv[i];
  int status = RunFake(line.c_str());
  if (status == -1) return -1;
  std::lock_guard<std::mutex> g(State().lock);
  int pid = State().nextPid++;
  State().finished[pid] = status;
  return pid;
}

int WaitProcess(int pid, int* status) {
  std::lock_guard<std::mutex> g(State().lock);
  auto it = State().finished.find(pid);
  if (it == State().finished.end()) return -1;
  if (status != nullptr) *status = it->second;
  State().finished.erase(it);
  return pid;
}

namespace commands {

void InstallFake(const std::string& prefix, Fake fake) {
  std::lock_guard<std::mutex> g(State().lock);
  State().fakes[prefix] = std::move(fake);
}

void ClearFakes() {
  std::lock_guard<std::mutex> g(State().lock);
  State().fakes.clear();
}

std::vector<std::string> Recorded() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().recorded;
}

void ClearRecorded() {
  std::lock_guard<std::mutex> g(State().lock);
  State().recorded.clear();
  State().unknown = 0;
}

int UnknownCount() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().unknown;
}

int ExitStatus(int code) { return (code & 0xFF) << 8; }

}  // namespace commands
}  // namespace pxos
