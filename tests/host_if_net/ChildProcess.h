// An outside program started by a test (a server or an oracle), ended by its own id when the
// test is done.
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();  // SIGTERM to this child only, then reaped

  bool Running() const { return mPid > 0; }
  // The first line the child writes on its standard output; "" after the time-out.
  std::string FirstLine(int milliseconds);

  // Runs a program to its end; its exit status, -1 when it could not run.
  static int Run(const std::vector<std::string>& argv);

 private:
  pid_t mPid = -1;
  int mOut = -1;
};
