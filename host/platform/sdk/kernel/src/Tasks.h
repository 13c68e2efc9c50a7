// Kernel tasks of the stand-in: real threads that, on a frozen clock, run in lock-step with
// the driver (it moves virtual time on only while every task sleeps), and whose cancellation
// is honoured only inside TaskSleep.
#pragma once
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {
namespace Host {

tErrType CreateTask(tTaskHndl& task, const tTaskProperties& props);
tErrType JoinTask(tTaskHndl task, void*& result);
tErrType CancelTask(tTaskHndl task);
// True when the calling thread is a task (and then it slept, or it was cancelled and ended).
bool TaskSleep(unsigned long msecs);
// A task waiting on a condition holds up nobody on a frozen clock: it counts as asleep with no
// wake until the condition is signalled. BeginCondWait (before the wait; true when the caller
// is a task on a frozen clock) and EndCondWait (after it) bracket the wait; CondSignalled,
// before the signal, marks the task that the signal wakes as running again.
bool BeginCondWait(const void* cond);
void EndCondWait();
void CondSignalled(const void* cond);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
