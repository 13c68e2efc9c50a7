// Outside programs of the stream tests.
#include "ChildProcess.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

// Passed to posix_spawn so each child inherits this process's environment.
extern char** environ;

namespace {
// Pointers into argv's strings plus the null terminator execv-style calls need; valid only while
// argv lives unchanged.
std::vector<char*> Arguments(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}
}  // namespace

// The child's stdout goes to the pipe's write end; the parent closes its copy, so a read sees end
// of file once the child exits. If pipe fails, mPid and mOut stay -1.
ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> args = Arguments(argv);
  // On spawn failure mPid is -1, but mOut is still set, so the destructor closes the pipe.
  if (posix_spawn(&mPid, args[0], &actions, nullptr, args.data(), environ) != 0) mPid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  mOut = pipeFds[0];
}

ChildProcess::~ChildProcess() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
  }
  if (mOut >= 0) close(mOut);
}

// Reads one byte at a time so nothing past the newline is taken; the time-out applies to each
// byte, and time-out, end of file or error all return "", dropping any partial line.
std::string ChildProcess::FirstLine(int milliseconds) {
  std::string line;
  char c;
  while (true) {
    pollfd p = {mOut, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0 || read(mOut, &c, 1) != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
}

// No redirection: the child shares this process's output; returns -1 when spawning fails or the
// child did not exit normally.
int ChildProcess::Run(const std::vector<std::string>& argv) {
  std::vector<char*> args = Arguments(argv);
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
