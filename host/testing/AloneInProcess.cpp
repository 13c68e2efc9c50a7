// Runs the current test again alone in a child process when it did not start first.
#include "AloneInProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"

extern char** environ;

namespace pxtest {

namespace {
constexpr int kSkippedCode = 77;  // the test main's code for a run whose tests all skipped

// The child's environment: this one without what would make it write the parent's reports.
std::vector<char*> ChildEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (strncmp(*e, "GTEST_OUTPUT=", 13) == 0 || strncmp(*e, "GTEST_REPEAT=", 13) == 0) continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}
}  // namespace

Alone RunAloneUnlessFirst() {
  if (TestsStarted() <= 1) return Alone::kHere;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::string self = "/proc/self/exe";
  std::vector<char*> argv = {&self[0], const_cast<char*>(filter.c_str()), const_cast<char*>("--gtest_repeat=1"),
                             nullptr};
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "no pipe for the child's output";
    return Alone::kFailed;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> env = ChildEnvironment();
  pid_t child = -1;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof(buffer))) != 0) {
    if (n > 0)
      output.append(buffer, size_t(n));
    else if (errno != EINTR)
      break;
  }
  close(out[0]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start this program again: " << strerror(spawned);
    return Alone::kFailed;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (code == 0) return Alone::kPassed;
  if (code == kSkippedCode) return Alone::kSkipped;
  ADD_FAILURE() << "run alone in a child process (" << filter << "), it ended with " << code << ":\n" << output;
  return Alone::kFailed;
}

}  // namespace pxtest
