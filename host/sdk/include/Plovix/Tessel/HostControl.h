// Host-only control of the SDK stand-in, for tests and the launcher stand-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Debug capture: every written line, in order.
struct DebugLine {
  unsigned short module;
  int level;
  std::string text;
};
TESSEL_API std::vector<DebugLine> CapturedDebug();
TESSEL_API std::string CapturedDebugText();  // all texts concatenated
TESSEL_API void ClearCapturedDebug();

// SDK assertions made so far (their finished texts).
TESSEL_API std::vector<std::string> CapturedAsserts();
TESSEL_API void ClearCapturedAsserts();

// Clock. Frozen: the clock stands still until advanced; TaskSleep advances it instead of sleeping.
TESSEL_API void FreezeClock(uint64_t usecs);
TESSEL_API void AdvanceClock(uint64_t usecs);
TESSEL_API void UnfreezeClock();

// Platform identity (defaults from PX_PLATFORM_NAME, PX_PLATFORM_ID, PX_TOUCHSCREEN).
TESSEL_API void SetPlatformName(const std::string& name);
TESSEL_API void SetPlatformID(int id);
TESSEL_API void SetTouchScreen(bool present);
TESSEL_API void ResetPlatform();
TESSEL_API int PlatformNameQueries();  // how often GetPlatformName was called

// Atomic files: make the next fcloseAtomic fail at one stage.
enum class AtomicFault { None, Flush, Sync, Rename };
TESSEL_API void InjectAtomicFault(AtomicFault fault);
TESSEL_API int OpenAtomicCount();

TESSEL_API int WatchdogFeeds();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
