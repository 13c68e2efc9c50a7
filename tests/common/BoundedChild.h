// Test support: runs a piece of work that might block for ever (a reader opening a FIFO, or
// reading a device that never ends) in a child process, and tells what it answered. The child
// is killed only when it has not answered within pxtest::kHangCap, which no loaded machine
// needs: the cap turns a hang into a failure and never decides a verdict.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "WaitUntil.h"

namespace pxtest {

// What the child's work returned (0 to 255), or kHung when it gave no answer in time (it was
// killed), or kDied when it ended without one.
constexpr int kHung = -1;
constexpr int kDied = -2;

template <typename Work>
int InBoundedChild(Work work) {
  int fds[2];
  if (pipe(fds) != 0) return kDied;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return kDied;
  }
  if (child == 0) {
    close(fds[0]);
    const unsigned char answer = static_cast<unsigned char>(work());
    const ssize_t put = write(fds[1], &answer, 1);
    _exit(put == 1 ? 0 : 1);
  }
  close(fds[1]);
  pollfd ready = {fds[0], POLLIN, 0};
  int polled;
  do { polled = poll(&ready, 1, kHangCapMs); } while (polled < 0 && errno == EINTR);
  unsigned char answer = 0;
  int result = kDied;
  if (polled == 0) {
    kill(child, SIGKILL);
    result = kHung;
  } else if (read(fds[0], &answer, 1) == 1) {
    result = answer;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return result;
}

}  // namespace pxtest
