// Test support: another process holding the exclusive lock of a file or folder, as a hung
// writer, `flock PATH CMD` or a child that inherited the descriptor would. It holds it until
// released, and for longer than pxtest::kHangCap at most, so a writer that waits for it without
// end is caught by the hang cap first.
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>

#include "WaitUntil.h"

namespace pxtest {

class HeldLock {
 public:
  // Locks `hostPath` (a host path) in a child process.
  explicit HeldLock(const std::string& hostPath) : mPath(hostPath) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    std::fflush(nullptr);
    mChild = fork();
    if (mChild == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(hostPath.c_str(), O_RDONLY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      alarm(kHangCapMs / 1000 + 30);
      if (write(ready[1], "h", 1) != 1) _exit(1);
      char c;
      while (read(release[0], &c, 1) < 0 && errno == EINTR) {}
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    mRelease = release[1];
    char c = 0;
    ssize_t got;
    do { got = read(ready[0], &c, 1); } while (got < 0 && errno == EINTR);
    mTaken = got == 1;
    close(ready[0]);
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // The child took the lock.
  bool Taken() const { return mTaken; }

  // No other descriptor of the path can take the lock now.
  bool StillHeld() const {
    const int fd = open(mPath.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
  }

  void Release() {
    if (mRelease >= 0) close(mRelease);
    mRelease = -1;
    if (mChild > 0) {
      int status = 0;
      while (waitpid(mChild, &status, 0) < 0 && errno == EINTR) {}
    }
    mChild = -1;
  }

 private:
  std::string mPath;
  pid_t mChild = -1;
  int mRelease = -1;
  bool mTaken = false;
};

}  // namespace pxtest
