// A test that runs its own program for its own name (a helper in a clean process) and then ends
// its process with _exit(0) midway: the helper's run finishes that test, but only the lines of
// the process judged may count, so the test fails. Run by the plain tree's planted faults only,
// each test judged as ctest runs it and whole as scripts/whole-run.py runs a program.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "AloneInProcess.h"

extern char** environ;

namespace {
const char kHelperMark[] = "PX_PLANTED_HELPER=1";

// In the helper: returns, and the test passes there. Else runs the helper with this process's
// environment and ends this process with 0 once it passed.
void RunItselfThenEndWithSuccess() {
  const char* mark = std::getenv("PX_PLANTED_HELPER");
  if (mark != nullptr && std::string(mark) == "1") return;
  const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string self = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + info.test_suite_name() + "." + info.name();
  char* argv[] = {&self[0], &filter[0], nullptr};
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(kHelperMark));
  env.push_back(nullptr);
  fflush(stdout);
  fflush(stderr);
  pid_t helper = -1;
  ASSERT_EQ(0, posix_spawn(&helper, self.c_str(), nullptr, nullptr, argv, env.data()));
  int status = 0;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {}
  // A helper that did not pass leaves a plain failure here, never the judged run's report.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the helper ended with status " << status;
  fflush(stdout);
  _exit(0);
}
}  // namespace

// The control: a test of this program that passes passes judged.
TEST(PlantedHelper, RunsFirst) { SUCCEED(); }

// Alone-marked: as the only test of its process it runs here (ctest's judged run, a whole run of
// it alone); in a whole run of more it runs alone in a child with a record of its own.
TEST(PlantedHelper, FinishesItsRecordThenEndsWithSuccess) {
  PX_TEST_ALONE_IN_PROCESS();
  RunItselfThenEndWithSuccess();
}
