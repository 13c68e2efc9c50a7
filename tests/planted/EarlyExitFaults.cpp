// A whole run passes only when every test it selected finished: a test, or the code under test
// on a power-off path, that ends the process with _exit(0) ends the run with a passing code
// after a part of its tests. Run whole by the plain tree's planted faults, never by the suite.
#include <gtest/gtest.h>
#include <unistd.h>

#include "AloneInProcess.h"

TEST(PlantedEarlyExit, RunsFirst) { SUCCEED(); }

TEST(PlantedEarlyExit, EndsTheProcessWithSuccess) { _exit(0); }

TEST(PlantedEarlyExit, RunsLast) { SUCCEED(); }

// A test run alone in a child process that ends that process with _exit(0).
TEST(PlantedAloneEarlyExit, RunsFirst) { SUCCEED(); }

TEST(PlantedAloneEarlyExit, EndsItsProcessWithSuccess) {
  PX_TEST_ALONE_IN_PROCESS();
  _exit(0);
}
