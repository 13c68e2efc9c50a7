// Test support: a test of state the system keeps for the whole process by design (a decision
// cached once made, a flag set once). As the only test of its process (ctest runs each test so)
// it runs as written; in a run of more tests (a whole or shuffled run) it runs alone in a child
// process (this program, filtered to it, on a device root of its own) and takes that run's
// verdict, wherever it comes in the order: run in place even as the first, it would fix that
// state for the tests after it, which the resets between tests cannot undo.
#pragma once
#include <gtest/gtest.h>

namespace pxtest {

enum class Alone { kHere, kPassed, kFailed, kSkipped };

// kHere when the current test is the only one this process runs; else the verdict of the
// child's run (a failure is added to the current test, with the child's output).
Alone RunAloneUnlessOnlyTest();

// A program whose tests nearly all stand on such state declares it once, at namespace scope:
//   const pxtest::EveryTestAlone kAlone("the platform type is cached for the process");
// Its run of more than one test then runs each alone in a child process of its own.
class EveryTestAlone {
 public:
  explicit EveryTestAlone(const char* reason);
};
bool IsChild();             // a run started by one of those below
bool EveryTestRunsAlone();  // the test main's question (never in such a child)
// The test main's run of the selected tests: its exit code, or -1 when one test (or none) is
// selected and runs in this process.
int RunEveryTestAlone();

}  // namespace pxtest

#define PX_TEST_ALONE_IN_PROCESS()                                                          \
  do {                                                                                      \
    const ::pxtest::Alone pxAlone = ::pxtest::RunAloneUnlessOnlyTest();                     \
    if (pxAlone == ::pxtest::Alone::kSkipped) GTEST_SKIP() << "skipped in its own process"; \
    if (pxAlone != ::pxtest::Alone::kHere) return;                                          \
  } while (0)
