// The renderer's state is the process's: the GL context made current once, the texture-flag
// decision taken at the first upload, the texture cache and the draw manager with the GL names
// they hold. Each test of a whole run runs in a process of its own.
#include "AloneInProcess.h"

namespace {
const pxtest::EveryTestAlone kAlone(
    "the GL context, the texture-flag decision and the renderer's managers are the process's");
}  // namespace
