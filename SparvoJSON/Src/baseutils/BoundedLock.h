// An exclusive flock that waits a bounded time (library-internal): a process that holds a lock
// the data library waits for (a hung writer, a child that inherited the descriptor) never holds
// up the system's writes.
#pragma once

namespace SparvoInternal {

// How long a writer waits for a lock while the locked file or folder does not change.
constexpr int kLockWaitMsecs = 2000;
// The longest wait in all, however often it changes.
constexpr int kLockWaitLimitMsecs = 20000;

// Takes the exclusive lock of `fd`, polling against the monotonic clock. Writers that take
// turns change what they lock (a folder gets a file renamed in, a log grows), so the wait
// starts again at each change; a holder that changes nothing for kLockWaitMsecs is taken for
// hung. False when the lock is not held: the wait ran out or the descriptor takes no lock. The
// caller then goes on unlocked, as where no lock can be had at all.
bool LockExclusive(int fd);

}  // namespace SparvoInternal
