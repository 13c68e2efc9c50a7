// Command runner, device side: the shell and fork/exec.
#include "pxos/CommandRunner.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>

namespace pxos {

int System(const char* command) {
  if (command == nullptr) return 0;  // the same answer as the host build
  return ::system(command);
}

int SpawnProcess(const char* path, char* const argv[]) {
  if (path == nullptr || argv == nullptr) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    execv(path, argv);
    _exit(127);
  }
  return pid;
}

int WaitProcess(int pid, int* status) { return waitpid(pid, status, 0); }

}  // namespace pxos
