// These tests load the plug-in as the player does and start titles through the framework: the
// loaded plug-in, the framework's singletons and the title probe's record stay for the process,
// so each test of a whole run runs in a process of its own.
#include "AloneInProcess.h"

namespace {
const pxtest::EveryTestAlone kAlone("the loaded plug-in and the framework it starts stay for the process");
}  // namespace
