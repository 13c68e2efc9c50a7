// Nearly every test here names a platform (the system screens, the view frame and the pause
// screen follow its type), and the framework's singletons live as long as the process: each
// test of a whole run runs in a process of its own.
#include "AloneInProcess.h"

namespace {
const pxtest::EveryTestAlone kAlone("the platform type is cached for the process once known");
}  // namespace
