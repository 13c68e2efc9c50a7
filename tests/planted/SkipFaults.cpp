// A skip counts as one only when the process then ends cleanly: a test that skips and dies
// afterwards (a sanitizer's report at exit ends the process the same way) is a failure.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(PlantedSkip, ThenEndsWithAFailureCode) {
  std::atexit([] { std::_Exit(23); });
  GTEST_SKIP() << "skipped, and the process is about to fail";
}

// The control: a clean skip stays a skip, not a pass.
TEST(PlantedSkip, Cleanly) { GTEST_SKIP() << "skipped cleanly"; }
