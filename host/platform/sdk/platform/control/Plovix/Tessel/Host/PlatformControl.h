// Host only: control of the platform service stand-in, for tests.
#pragma once
#include <string>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Platform identity (defaults from PX_PLATFORM_NAME, PX_PLATFORM_ID, PX_TOUCHSCREEN,
// PX_PLATFORM_FAMILY).
TESSEL_API void SetPlatformName(const std::string& name);
TESSEL_API void SetPlatformFamily(const std::string& family);
TESSEL_API void SetPlatformID(int id);
TESSEL_API void SetTouchScreen(bool present);
TESSEL_API void ResetPlatform();
TESSEL_API int PlatformNameQueries();  // how often GetPlatformName was called

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
