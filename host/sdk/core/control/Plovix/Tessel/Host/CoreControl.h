// Host only: control of the SDK stand-in's core (debug capture, clock), for tests and the
// launcher stand-in. Each service has its own control header beside this one.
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

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
