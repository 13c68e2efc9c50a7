// Command runner: on the host, records command lines and answers them with fakes.
#include "pxos/CommandRunner.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace pxos {

namespace {
// Shared by System and every commands:: control below, and touched only under its lock; `recorded`
// keeps every line passed to System in order, and `unknown` counts the lines that no fake matched
// since the last ClearRecorded.
struct RunnerState {
  std::mutex lock;
  std::map<std::string, commands::Fake> fakes;
  std::vector<std::string> recorded;
  int unknown = 0;
};
RunnerState& State() {
  static RunnerState* state = new RunnerState;  // lives until exit; used from any thread
  return *state;
}
}  // namespace

int System(const char* command) {
  // Returns before anything is recorded, so a null command never shows up in Recorded or in
  // UnknownCount.
  if (command == nullptr) return 0;  // system(NULL): "no shell available" on the host
#if PX_HOST_BUILD
  RunnerState& s = State();
  commands::Fake fake;
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.recorded.emplace_back(command);
    std::string line(command);
    // The longest installed prefix wins: with fakes "echo " and "echo 1", the line "echo 1 > /f"
    // goes to "echo 1" (size 6 beats size 5).
    size_t best = 0;
    bool found = false;
    for (const auto& entry : s.fakes) {
      if (line.compare(0, entry.first.size(), entry.first) == 0 && (!found || entry.first.size() >= best)) {
        best = entry.first.size();
        fake = entry.second;
        found = true;
      }
    }
    // A line without a fake has still been recorded above, so tests can see what was tried.
    if (!found) {
      ++s.unknown;
      fprintf(stderr, "pxos: command not run on the host (no fake installed): %s\n", command);
      return -1;
    }
  }
  // The fake is called on a copy outside the lock, so it may itself call InstallFake, Recorded or
  // System without deadlocking.
  return fake(command);
#else
  return ::system(command);
#endif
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

// Shapes a code the way system() reports a normal exit: ExitStatus(3) is 3 << 8 = 768, and only
// the low 8 bits count, so 256 gives 0.
int ExitStatus(int code) { return (code & 0xFF) << 8; }

}  // namespace commands
}  // namespace pxos
