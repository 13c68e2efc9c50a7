// Nearly every test here runs the application manager, which is made once for the process and
// runs once (its threads, timers and signal handlers stay with it): each test of a whole run
// runs in a process of its own.
#include "AloneInProcess.h"

namespace {
const pxtest::EveryTestAlone kAlone("the application manager is made and run once a process");
}  // namespace
