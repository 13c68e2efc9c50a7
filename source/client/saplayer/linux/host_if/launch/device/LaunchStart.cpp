// Program start on the device: fork and exec.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "launch/LaunchStart.h"

// The child of a threaded process may only make async-signal-safe calls before exec: no
// allocation, no stdio, no exit handlers. A failed exec writes one byte to the pipe; a
// successful one closes it.
int StartProgram(char* const* argv) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  pid_t pid = fork();  // px-os-ok: the device's own program launch
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    close(fds[0]);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    execv(argv[0], argv);  // px-os-ok: the device's own program launch
    static const char kMessage[] = "Error:: exec failed\n";
    ssize_t ignored = write(2, kMessage, sizeof(kMessage) - 1);
    ignored = write(fds[1], "t", 1);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  char byte;
  ssize_t n;
  do { n = read(fds[0], &byte, 1); } while (n < 0 && errno == EINTR);
  close(fds[0]);
  if (n == 1) {
    waitpid(pid, nullptr, 0);  // the failed child is exiting: reap it
    return 0;
  }
  return 1;
}
