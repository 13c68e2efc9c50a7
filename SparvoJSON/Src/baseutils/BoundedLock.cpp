// The bounded exclusive lock.
#include "baseutils/BoundedLock.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <algorithm>
#include <cstdint>

namespace SparvoInternal {

namespace {
// Milliseconds on the monotonic clock, which wall-clock changes do not move: 3 s and 250000000 ns
// give 3250.
int64_t NowMsecs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SameTime(timespec const& a, timespec const& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Unchanged(struct stat const& a, struct stat const& b) {
  return a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}
}  // namespace

// Example: the holder changes the file at 1500 ms, so the deadline moves to 3500. With no later
// change, the call fails at 3500. Changes keep pushing the deadline, but never past 20000.
bool LockExclusive(int fd) {
  int64_t now = NowMsecs();
  const int64_t limit = now + kLockWaitLimitMsecs;
  int64_t deadline = now + kLockWaitMsecs;
  struct stat seen {};
  bool looked = fstat(fd, &seen) == 0;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    // Any other error, such as a descriptor that takes no lock, gives up at once.
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    now = NowMsecs();
    struct stat st;
    // A failed fstat leaves the deadline where it was.
    if (fstat(fd, &st) == 0 && (!looked || !Unchanged(st, seen))) {
      seen = st;
      looked = true;
      deadline = std::min(limit, now + kLockWaitMsecs);
    }
    if (now >= deadline) return false;
    // Polls once per millisecond.
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace SparvoInternal
