// SDK platform functions.
#pragma once
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

TESSEL_API Glib::ustring GetPlatformName();
// The device family ("ORB", "SLAT", ...); "" when the platform does not say.
TESSEL_API Glib::ustring GetPlatformFamily();
TESSEL_API int GetPlatformID();  // -1: not available yet
TESSEL_API bool HasPlatformCapability(tPlatformCaps caps);
TESSEL_API void PrintUptime(const char* mark);
TESSEL_API unsigned long GetFreeMem();
TESSEL_API int GetCurrentPowerState();

}  // namespace Tessel
}  // namespace Plovix
