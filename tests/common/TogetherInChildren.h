// Test support: racing processes. Runs work(0) .. work(count - 1) each in a child process of
// its own; all start together, when a pipe closes, and each is waited for.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace pxtest {

// 0 when every child's work returned 0; otherwise 30 + the answer of a child that did not.
template <typename Work>
int TogetherInChildren(int count, Work work) {
  int start[2];
  if (pipe(start) != 0) return 10;
  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int c = 0; c < count; ++c) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) _exit(20);
      _exit(work(c));
    }
    if (child > 0) children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  int failed = static_cast<int>(children.size()) == count ? 0 : 11;
  for (pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 30 + WEXITSTATUS(status);
  }
  return failed;
}

}  // namespace pxtest
