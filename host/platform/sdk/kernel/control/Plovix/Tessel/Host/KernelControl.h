// Host only: control of the kernel service stand-in, for tests.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// How often KeepWatchdogAlive was called.
TESSEL_API int WatchdogFeeds();

// Tasks (CreateTask) on a frozen clock run in lock-step with the driver: virtual time moves
// on only while every task sleeps in TaskSleep or waits on a condition (WaitOnCond), and the
// driver's sleep returns after the tasks due on the way (or signalled) have run up to their next
// sleep. A task must not wait for the driver otherwise. The driver joining a task (JoinTask)
// moves virtual time on to the task's wakes until it has ended.

// Waits until the timer thread has run every timer callback due at the clock as it stands
// (after a virtual clock step, for instance). Returns at once when no timer was ever made.
TESSEL_API void SettleTimers();
// Timers made with CreateTimer so far, and StartTimer calls that armed one, in this process.
TESSEL_API int TimersCreated();
TESSEL_API int TimersStarted();

// The next `count` calls of CKernelMPI::Malloc give null.
TESSEL_API void FailMallocs(int count);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
