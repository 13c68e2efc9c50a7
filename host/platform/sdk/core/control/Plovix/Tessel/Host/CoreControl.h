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

// Debug capture: the written lines, in order; the newest 20000 are kept.
struct DebugLine {
  unsigned short module;
  int level;
  std::string text;
};
TESSEL_API std::vector<DebugLine> CapturedDebug();
TESSEL_API std::string CapturedDebugText();  // all texts concatenated
TESSEL_API void ClearCapturedDebug();

// SDK assertions made so far (their finished texts; the newest 1000).
TESSEL_API std::vector<std::string> CapturedAsserts();
TESSEL_API void ClearCapturedAsserts();

// Clock. Frozen: the clock stands still until advanced. TaskSleep on the driver thread then
// advances it and fires what falls due on the way (timers, scheduled events, sound ends), in
// time order, before it returns; TaskSleep on any other thread waits until the driver (or
// AdvanceClock) has moved virtual time past its deadline.
// FreezeClock makes the calling thread the driver; SetDriverThread names another one (the
// thread that runs the main loop). AdvanceClock fires what falls due like the driver's sleep.
TESSEL_API void FreezeClock(uint64_t usecs);
TESSEL_API void AdvanceClock(uint64_t usecs);
TESSEL_API void UnfreezeClock();
TESSEL_API void SetDriverThread();
// Threads other than the driver asleep on the frozen clock, each with its deadline taken: what
// a test waits for before it moves the clock past a sleeper.
TESSEL_API int VirtualSleepers();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
