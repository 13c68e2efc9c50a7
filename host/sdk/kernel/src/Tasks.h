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

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
