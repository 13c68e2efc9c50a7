// Test main: a fresh device root for the process, and no command left unanswered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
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

// A whole run (by hand, or shuffled) shares the process: each test starts on a fresh device
// root all the same, as it does when ctest runs it alone.
class FreshRootPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& info) override {
    pxtest::NoteTestStarted();
    if (pxtest::TestsStarted() == 1) return;
    pxtest::RunBetweenTests();
    if (!pxtest::ResetDeviceRoot()) {
      fprintf(stderr, "cannot lay the device root again before %s.%s\n", info.test_suite_name(), info.name());
      std::exit(2);
    }
  }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery: no device needed
  if (pxtest::EveryTestRunsAlone()) {
    const int code = pxtest::RunEveryTestAlone();
    if (code >= 0) return code;
  }
  pxtest::SetUpDeviceRoot();
  ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRootPerTest);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  // A child started for one test that found none (its name mistaken) has not passed it.
  if (pxtest::IsChild() && unit.test_to_run_count() == 0) return 1;
  // ctest's skip code (each test runs alone there): every test skipped and nothing failed. A
  // sanitizer that reports at exit still replaces it with its own code, a failure.
  if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count()) {
    return kSkippedCode;
  }
  return result;
}
