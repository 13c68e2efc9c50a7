// Host-only control of the GL service stand-in, for tests and the launcher stand-in.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Surface size used when the configuration object is given 0 (initially 320 × 240).
TESSEL_API void SetDefaultSurfaceSize(unsigned width, unsigned height);
// Configuration objects alive now that hold a context.
TESSEL_API int LiveOpenGLContexts();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
