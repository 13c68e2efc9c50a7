// The record of a run's finished tests: one line per event, each written whole with one write()
// to a file opened for appending, so that what the process wrote before it ended is there.
#include "RunRecord.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace pxtest {

namespace {
int gRecord = -1;
pid_t gWriter = 0;

void Write(const std::string& line) {
  if (gRecord < 0 || getpid() != gWriter) return;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(gRecord, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A record with a hole would read as a test that never ran: the run's verdict is lost
      // either way, so say so and stop.
      fprintf(stderr, "cannot write the run record\n");
      _exit(2);
    }
    done += size_t(n);
  }
}
}  // namespace

void OpenRunRecord() {
  const char* path = std::getenv("PX_RUN_RECORD");
  if (path == nullptr || *path == '\0') return;
  gRecord = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (gRecord < 0) {
    fprintf(stderr, "cannot open the run record %s\n", path);
    exit(2);
  }
  gWriter = getpid();
  // Only this process's lines count: a process it starts (this program again, run for the same
  // test in a clean process) must not finish its tests or end its run. A run that needs a
  // record of its own is given one by name (AloneInProcess.cpp).
  unsetenv("PX_RUN_RECORD");
}

void RecordSelected(const std::string& test) { Write("selected " + test + "\n"); }

void RecordFinished(const std::string& test) { Write("finished " + test + "\n"); }

void RecordEnd(int code) { Write("ended " + std::to_string(code) + "\n"); }

std::string NewRunRecord() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/pxrecord.XXXXXX";
  const int fd = mkostemp(&path[0], O_CLOEXEC);
  if (fd < 0) return "";
  close(fd);
  return path;
}

bool RecordShowsEnd(const std::string& path, const std::string& test, int code) {
  std::ifstream in(path);
  std::string line, last;
  bool finished = false;
  while (std::getline(in, line)) {
    finished = finished || line == "finished " + test;
    last = line;
  }
  return finished && last == "ended " + std::to_string(code);
}

}  // namespace pxtest
