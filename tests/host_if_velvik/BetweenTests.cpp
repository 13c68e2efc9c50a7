// The decoder library these tests load stays loaded for the process once opened, with its
// counts and registration: each test of a whole run runs in a process of its own.
#include "AloneInProcess.h"

namespace {
const pxtest::EveryTestAlone kAlone("a decoder library once loaded stays loaded for the process");
}  // namespace
