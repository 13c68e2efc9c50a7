// Test main: a fresh device root for the process, no command left unanswered, and a record of
// the tests that finished for a caller that asks for one (RunRecord.h).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "JudgedRun.h"
#include "RunRecord.h"
#include "pxos/host/CommandControl.h"

namespace {
constexpr int kSkippedCode = 77;

class DeviceEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_EQ(0, pxos::commands::UnknownCount()) << "a command ran with no fake installed";
    pxtest::TearDownDeviceRoot();
  }
};

// The fatal signals' handlers as the run began: code under test may install its own (a
// power-off that ends the process quietly) and leave them, and a later test's crash would then
// end the run with its code. A test of a write past the file size limit ignores SIGXFSZ. The
// file creation mask too: a test that clears it would give a later test's files other modes.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ};
struct sigaction gStartActions[sizeof(kFatalSignals) / sizeof(kFatalSignals[0])];
mode_t gStartMask = 022;

void KeepStartState() {
  for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i) {
    sigaction(kFatalSignals[i], nullptr, &gStartActions[i]);
  }
  gStartMask = umask(022);
  umask(gStartMask);
}

void RestoreStartState() {
  for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i) {
    sigaction(kFatalSignals[i], &gStartActions[i], nullptr);
  }
  umask(gStartMask);
}

template <typename Visit>
void ForEachSelected(const ::testing::UnitTest& unit, Visit visit) {
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(j);
      if (info.should_run()) visit(std::string(suite.name()) + "." + info.name());
    }
  }
}

// A whole run (by hand, or shuffled) shares the process: each test starts on a fresh device
// root all the same, as it does when ctest runs it alone.
class FreshRootPerTest : public ::testing::EmptyTestEventListener {
 public:
  // The selected tests, before the environment's set-up: a record without them could not tell
  // a test that never started.
  void OnTestProgramStart(const ::testing::UnitTest& unit) override {
    ForEachSelected(unit, [](const std::string& test) { pxtest::RecordSelected(test); });
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    pxtest::NoteTestStarted();
    if (pxtest::TestsStarted() == 1) return;
    RestoreStartState();
    pxtest::RunBetweenTests();
    if (!pxtest::ResetDeviceRoot()) {
      fprintf(stderr, "cannot lay the device root again before %s.%s\n", info.test_suite_name(), info.name());
      std::exit(2);
    }
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    pxtest::RecordFinished(std::string(info.test_suite_name()) + "." + info.name());
  }
};

// A test that leaves a timer or a thread behind may end the process with exit() in the middle
// of a later test; a whole run would then end with 0 having run part of its tests.
bool gRunning = false;
pid_t gRunner = 0;
void EndedEarly() {
  if (!gRunning || getpid() != gRunner) return;  // a death test's child ends as it must
  fprintf(stderr, "the process was ended by exit() while tests were running\n");
  fflush(stderr);
  _exit(1);
}
}  // namespace

namespace {
int RunTests(bool deathTestChild) {
  if (pxtest::EveryTestRunsAlone()) {
    const int code = pxtest::RunEveryTestAlone();
    if (code >= 0) return code;
  }
  pxtest::SetUpDeviceRoot();
  KeepStartState();
  ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRootPerTest);
  if (!deathTestChild) {
    gRunner = getpid();
    gRunning = true;
    atexit(EndedEarly);
  }
  const int result = RUN_ALL_TESTS();
  gRunning = false;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  // A global environment's set-up that skipped kept every test from starting: each is skipped
  // (never passed), and the run ends with the skip code.
  if (result == 0 && pxtest::TestsStarted() == 0 && unit.test_to_run_count() > 0 &&
      unit.ad_hoc_test_result().Skipped()) {
    printf("[  SKIPPED ] the environment's set-up skipped; tests kept from running: %d\n", unit.test_to_run_count());
    ForEachSelected(unit, [](const std::string& test) { pxtest::RecordFinished(test); });
    return kSkippedCode;
  }
  // A child started for one test that found none (its name mistaken) has not passed it.
  if (pxtest::IsChild() && unit.test_to_run_count() == 0) return 1;
  // ctest's skip code (each test runs alone there): every test skipped and nothing failed. A
  // sanitizer that reports at exit still replaces it with its own code, a failure.
  if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count()) {
    return kSkippedCode;
  }
  return result;
}

// Takes the judged run's flag out of the arguments (before gtest keeps them for a death test's
// child): whether it was there.
bool TakeJudgedRunFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && strcmp(argv[i], pxtest::kJudgedRunFlag) == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return found;
}
}  // namespace

int main(int argc, char** argv) {
  const bool judged = TakeJudgedRunFlag(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery: no device needed
  // A death test's child runs one statement of a test and ends as it must: it keeps no record.
  const bool deathTestChild = !::testing::GTEST_FLAG(internal_run_death_test).empty();
  if (judged && !deathTestChild && !pxtest::IsChild()) {
    const int verdict = pxtest::RunJudgedByRecord();
    if (verdict >= 0) {
      fflush(stdout);
      fflush(stderr);
      _exit(verdict);  // this process only judged: its statics are the tests' process's to end
    }
  }
  if (!deathTestChild) pxtest::OpenRunRecord();
  const int code = RunTests(deathTestChild);
  pxtest::RecordEnd(code);
  return code;
}
