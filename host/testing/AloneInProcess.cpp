// Runs tests alone in child processes: the current one when it did not start first, or every
// test of a program whose state is the process's throughout.
#include "AloneInProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "RunRecord.h"

extern char** environ;

namespace pxtest {

namespace {
constexpr int kSkippedCode = 77;  // the test main's code for a run whose tests all skipped
const char kChildMark[] = "PX_ALONE_CHILD=1";
const char* gEveryTestReason = nullptr;

// Runs this program with `args` (its output into `output`, or through when null), marked as a
// child, with `record` as its run record (none when empty) and without what would make it write
// the parent's reports; its exit code, 128 + signal, or -1 when it could not start.
int RunSelf(const std::vector<std::string>& args, std::string* output, const std::string& record = "") {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (strncmp(*e, "GTEST_OUTPUT=", 13) == 0 || strncmp(*e, "GTEST_REPEAT=", 13) == 0 ||
        strncmp(*e, "PX_RUN_RECORD=", 14) == 0) {
      continue;
    }
    env.push_back(*e);
  }
  env.push_back(const_cast<char*>(kChildMark));
  std::string recordVariable = "PX_RUN_RECORD=" + record;
  if (!record.empty()) env.push_back(&recordVariable[0]);
  env.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::vector<char*> argv = {&self[0]};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2] = {-1, -1};
  if (output != nullptr && pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[1]);
  }
  fflush(stdout);
  fflush(stderr);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof(buffer))) != 0) {
      if (n > 0) {
        output->append(buffer, size_t(n));
      } else if (errno != EINTR) {
        break;
      }
    }
    close(out[0]);
  }
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `test` alone in a child (with `args`): the child's exit code when its record shows the
// test finished and the run ended with that code; else 1, with what happened in `output` (or
// on stderr when null). A test, or the code under test, that calls _exit(0) ends its process
// with a passing code and no record of its end.
int RunTestAlone(const std::string& test, const std::vector<std::string>& args, std::string* output) {
  const std::string record = NewRunRecord();
  if (record.empty()) {
    fprintf(stderr, "cannot make a run record for %s\n", test.c_str());
    return 1;
  }
  const int code = RunSelf(args, output, record);
  const bool finished = RecordShowsEnd(record, test, code);
  unlink(record.c_str());
  if (finished || (code != 0 && code != kSkippedCode)) return code;  // a failure says so already
  const std::string lost =
      "the process ended with " + std::to_string(code) + " before " + test + " finished and the run ended\n";
  if (output != nullptr) {
    output->append(lost);
  } else {
    fputs(lost.c_str(), stderr);
  }
  return 1;
}

}  // namespace

bool IsChild() {
  const char* mark = std::getenv("PX_ALONE_CHILD");
  return mark != nullptr && std::string(mark) == "1";
}

Alone RunAloneUnlessOnlyTest() {
  // Not "first in the process": a first test that ran here would leave what it fixed to the
  // rest of the run, and the verdicts would depend on the order.
  if (TestsStarted() <= 1 && ::testing::UnitTest::GetInstance()->test_to_run_count() == 1) return Alone::kHere;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  const std::string filter = "--gtest_filter=" + name;
  printf("[ ALONE    ] %s runs in a child process of its own\n", name.c_str());
  std::string output;
  const int code = RunTestAlone(name, {filter, "--gtest_repeat=1"}, &output);
  if (code == 0) return Alone::kPassed;
  if (code == kSkippedCode) return Alone::kSkipped;
  ADD_FAILURE() << "run alone in a child process (" << filter << "), it ended with " << code << ":\n" << output;
  return Alone::kFailed;
}

EveryTestAlone::EveryTestAlone(const char* reason) { gEveryTestReason = reason; }

bool EveryTestRunsAlone() { return gEveryTestReason != nullptr && !IsChild(); }

int RunEveryTestAlone() {
  // A filter without patterns names one test at most (ctest runs each so): it runs here.
  const std::string& filter = ::testing::GTEST_FLAG(filter);
  if (!filter.empty() && filter.find_first_of("*?:-") == std::string::npos) return -1;
  // The tests the flags select, in the order they are listed; each runs in a child of its own,
  // so the order and a shuffle change nothing.
  std::vector<std::string> list = {"--gtest_list_tests", "--gtest_filter=" + ::testing::GTEST_FLAG(filter)};
  if (::testing::GTEST_FLAG(also_run_disabled_tests)) list.push_back("--gtest_also_run_disabled_tests");
  std::string listing;
  if (RunSelf(list, &listing) != 0) {
    fprintf(stderr, "cannot list this program's tests:\n%s", listing.c_str());
    return 1;
  }
  std::vector<std::string> tests;
  std::istringstream lines(listing);
  std::string line, suite;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::string word = line.substr(0, line.find(" #"));
    word.erase(word.find_last_not_of(' ') + 1);
    if (word[0] != ' ') {
      suite = word;
    } else if (word.find_first_not_of(' ') != std::string::npos) {
      tests.push_back(suite + word.substr(word.find_first_not_of(' ')));
    }
  }
  if (tests.size() <= 1) return -1;  // one test is alone here already
  for (const std::string& test : tests) RecordSelected(test);
  printf("[==========] %zu tests, each alone in a process of its own: %s\n", tests.size(), gEveryTestReason);
  std::vector<std::string> failed;
  size_t skipped = 0;
  const int repeat = ::testing::GTEST_FLAG(repeat) < 1 ? 1 : ::testing::GTEST_FLAG(repeat);
  for (int round = 0; round < repeat; ++round) {
    for (const std::string& test : tests) {
      const int code = RunTestAlone(test, {"--gtest_filter=" + test}, nullptr);
      RecordFinished(test);
      if (code == kSkippedCode) {
        ++skipped;
      } else if (code != 0) {
        failed.push_back(test + " (ended with " + std::to_string(code) + ")");
      }
    }
  }
  const size_t runs = tests.size() * size_t(repeat);
  printf("[==========] %zu runs: %zu passed, %zu skipped, %zu failed\n", runs, runs - skipped - failed.size(), skipped,
         failed.size());
  for (const std::string& f : failed) printf("[  FAILED  ] %s\n", f.c_str());
  if (!failed.empty()) return 1;
  return runs > 0 && skipped == runs ? kSkippedCode : 0;
}

}  // namespace pxtest
