// The one way the system runs a shell command. On the device it is system(); on the host
// nothing is ever executed: the command line is recorded and answered by a fake that a test
// installs (pxos/host/CommandControl.h). A command with no fake is reported on stderr,
// counted, and fails with -1.
#pragma once
#include "pxos/Export.h"

namespace pxos {

// Runs a command line; returns what system() would (a wait status), or -1.
PXOS_API int System(const char* command);

// Starts `path` with `argv` (argv[0] first, null-terminated) as a child process, as fork and
// execv would; returns its process id or -1. On the host nothing starts: the command line is
// recorded and answered by its fake at once, and WaitProcess hands back the fake's status.
PXOS_API int SpawnProcess(const char* path, char* const argv[]);
// Waits for a process from SpawnProcess; stores its wait status; returns the id or -1.
PXOS_API int WaitProcess(int pid, int* status);

}  // namespace pxos
