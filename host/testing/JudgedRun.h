// Test support: ctest's run of one test takes its verdict from the run record (RunRecord.h),
// not from the exit code alone. A global environment's set-up that ends the process (with 0 or
// with the skip code) would otherwise pass or skip a test that never ran.
#pragma once

namespace pxtest {

// The test main's flag for it (px_discover_tests passes it to every test ctest runs).
extern const char kJudgedRunFlag[];

// Runs the tests in a child process with a run record and returns, in this process, the
// child's exit code only when the record shows every test it selected finished and the run
// ended with that code; else 1, saying what never finished. In the child it returns -1: the
// caller runs the tests there.
int RunJudgedByRecord();

}  // namespace pxtest
