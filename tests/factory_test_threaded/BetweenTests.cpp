// These tests run the factory program's screens and tasks, which share the program-wide
// globals (the screen, fonts, GPIO, the test's state) and leave threads and fakes of their
// own: each test of a whole run runs in a process of its own.
#include "AloneInProcess.h"

namespace {
const pxtest::EveryTestAlone kAlone("the factory program's globals and tasks are the process's");
}  // namespace
