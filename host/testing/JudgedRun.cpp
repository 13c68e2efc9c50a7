// A test run in a child process, judged by its run record: the child's exit code counts only
// when the record shows each selected test finished and the run ended with that code.
#include "JudgedRun.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "RunRecord.h"

namespace pxtest {

const char kJudgedRunFlag[] = "--px_judged_run";

namespace {
constexpr int kJudgedSkipCode = 77;  // ctest's skip code, as the test main gives it

struct JudgedRecord {
  std::vector<std::string> selected;
  std::set<std::string> finished;
  bool ended = false;
  int code = 0;
};

JudgedRecord ReadJudgedRecord(const std::string& path) {
  JudgedRecord record;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string kind = line.substr(0, space), rest = line.substr(space + 1);
    if (kind == "selected") {
      record.selected.push_back(rest);
    } else if (kind == "finished") {
      record.finished.insert(rest);
      record.ended = false;  // an end before a test finished is no end of this run
    } else if (kind == "ended") {
      char* end = nullptr;
      const long code = strtol(rest.c_str(), &end, 10);
      record.ended = end != rest.c_str() && *end == '\0';
      record.code = int(code);
    }
  }
  return record;
}

int JudgeRun(const JudgedRecord& record, int code) {
  if (code != 0 && code != kJudgedSkipCode) return code;  // a failure, and its output says why
  std::vector<std::string> missing;
  for (const std::string& test : record.selected) {
    if (record.finished.count(test) == 0) missing.push_back(test);
  }
  if (!record.selected.empty() && missing.empty() && record.ended && record.code == code) return code;
  if (record.selected.empty()) {
    fprintf(stderr, "judged run: the process ended with %d and its record names no test it ran\n", code);
  }
  for (const std::string& test : missing) {
    fprintf(stderr, "judged run: the process ended with %d before %s finished\n", code, test.c_str());
  }
  if (missing.empty() && !(record.ended && record.code == code)) {
    fprintf(stderr, "judged run: the process ended with %d, its record with no end to match\n", code);
  }
  return 1;
}
}  // namespace

int RunJudgedByRecord() {
  const std::string path = NewRunRecord();
  if (path.empty() || setenv("PX_RUN_RECORD", path.c_str(), 1) != 0) {
    fprintf(stderr, "judged run: cannot make a run record\n");
    return 2;
  }
  fflush(stdout);
  fflush(stderr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    fprintf(stderr, "judged run: cannot start the tests' process\n");
    unlink(path.c_str());
    return 2;
  }
  if (child == 0) {
    // ctest ends a run past its time cap by ending this process: the tests end with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(2);
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const int verdict = JudgeRun(ReadJudgedRecord(path), code);
  unlink(path.c_str());
  return verdict;
}

}  // namespace pxtest
