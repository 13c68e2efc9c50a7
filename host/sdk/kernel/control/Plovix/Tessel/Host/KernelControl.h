// Host only: control of the kernel service stand-in, for tests.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// How often KeepWatchdogAlive was called.
TESSEL_API int WatchdogFeeds();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
