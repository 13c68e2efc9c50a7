// Host only: the core state that the SDK stand-in's service libraries share (capture, clock,
// environment switches). Not for tests; they use CoreControl.h.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "Plovix/Tessel/Host/BoundedRecord.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// The capture, guarded by CaptureLock: the newest lines and assertions (BoundedRecord.h).
TESSEL_API std::mutex& CaptureLock();
TESSEL_API BoundedRecord<DebugLine>& DebugLines();
TESSEL_API BoundedRecord<std::string>& AssertTexts();

// The SDK clock in microseconds: monotonic real time, or the frozen virtual time.
TESSEL_API uint64_t NowUSecs();
// Sleeps in real time, or advances the frozen clock by as much.
TESSEL_API void SleepMSecs(unsigned long msecs);
// Work that falls due on the virtual clock. nextDue gives the earliest due time (UINT64_MAX
// for none); runDue(now) does everything due at or before now and returns only when it is
// done, its deliveries on other threads included (the lock-step of the driver).
typedef uint64_t (*NextDueFn)();
typedef void (*RunDueFn)(uint64_t now);
TESSEL_API void AddVirtualTimeSource(NextDueFn nextDue, RunDueFn runDue);
TESSEL_API bool IsDriverThread();
TESSEL_API bool IsClockFrozen();
// The calling thread's sleeps on the frozen clock advance it by their length at once instead
// of waiting for the driver (the event thread: a listener that sleeps holds up deliveries).
TESSEL_API void MarkSelfClockedThread();

// Update turns, counted by the watchdog feed: listeners run on the feeding thread.
typedef void (*TurnListener)(int turn);
TESSEL_API void AddTurnListener(TurnListener listener);
TESSEL_API void NotifyTurn(int turn);

// Called after every freeze, advance and unfreeze (the kernel's timers wake on it).
typedef void (*ClockListener)();
TESSEL_API void AddClockListener(ClockListener listener);

// An environment switch: its value, or null when unset or empty.
TESSEL_API const char* EnvValue(const char* name);
// True when the switch is exactly "1".
TESSEL_API bool EnvFlag(const char* name);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
