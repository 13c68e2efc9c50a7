// Program start on the host: through the command runner, which executes nothing.
#include <sys/wait.h>

#include "launch/LaunchStart.h"
#include "pxos/CommandRunner.h"

// Nothing runs on the host: the command runner records the line and answers as the test
// scripted it. A scripted exit status of 127 stands for a program that could not be executed
// (what a child reports when its exec fails).
int StartProgram(char* const* argv) {
  int pid = pxos::SpawnProcess(argv[0], argv);
  if (pid < 0) return 0;
  int status = 0;
  pxos::WaitProcess(pid, &status);
  return (WIFEXITED(status) && WEXITSTATUS(status) == 127) ? 0 : 1;
}
