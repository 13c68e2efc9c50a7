// Kill rounds: each writer reports on a pipe when it starts and when it ends a version, with
// the time on the monotonic clock, which both processes share.
#include "crash/KillRounds.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <random>
#include <vector>

namespace crashtest {

namespace {

// The rounds stop once all three are reached.
const int kEnoughKills = 100;
const int kEnoughVersions = 50;
const int kEnoughKillsInWrite = 40;
// A run that has not got there after this many kills fails.
const int kMaxKills = 600;
// Late kills land within this many write times after the writer's first version.
const double kSpan = 3.0;
// The first writer finishes this many versions before it is killed: the first measure.
const int kCalibrationVersions = 4;
// Only turns a hang into a failure: a writer that reports nothing for this long is stuck.
const int kStuckMilliseconds = 60000;

enum Kind : char { kStart = 'S', kEnd = 'E', kFailed = 'F' };
struct Event {
  char kind;
  uint32_t v;
  int64_t ns;
};

int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// A pipe write of this size is never split.
void Send(int out, Kind kind, uint32_t v) {
  const Event e = {kind, v, Now()};
  if (write(out, &e, sizeof e) != sizeof e) _exit(3);
}

[[noreturn]] void RunWriter(int out, uint32_t first, const VersionWriter& write, const RoomCheck& room) {
  for (uint32_t v = first;; ++v) {
    while (room && !room()) pause();
    Send(out, kStart, v);
    const bool ok = write(v);
    Send(out, ok ? kEnd : kFailed, v);
  }
}

// 1: an event; 0: the writer is gone and said all; -1: stuck or unreadable.
int ReadEvent(int in, Event* e) {
  pollfd p = {in, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, kStuckMilliseconds);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return -1;
  ssize_t n;
  do n = read(in, e, sizeof *e);
  while (n < 0 && errno == EINTR);
  if (n == 0) return 0;
  return n == static_cast<ssize_t>(sizeof *e) ? 1 : -1;
}

void SleepNanoseconds(int64_t ns) {
  timespec left = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

class Rounds {
 public:
  Rounds() : mRandom(53) {}

  // One writer, killed; false when the run cannot go on.
  bool Round(uint32_t first, const VersionWriter& write, const RoomCheck& room, KilledWriter* killed) {
    int fds[2];
    if (pipe(fds) != 0) return Fail("no pipe");
    const pid_t child = fork();
    if (child < 0) return Fail("no fork");
    if (child == 0) {
      close(fds[0]);
      RunWriter(fds[1], first, write, room);
    }
    close(fds[1]);
    std::vector<Event> events;
    mEarly = !mEarly;
    const bool waited = WaitForKillMoment(fds[0], &events);
    kill(child, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(child, &status, 0) == child;
    Event e;
    int got = 0;
    while (waited && (got = ReadEvent(fds[0], &e)) == 1) events.push_back(e);
    close(fds[0]);
    if (!waited) return Fail("the writer reported nothing for a minute, or died");
    if (got != 0) return Fail("the writer's reports do not read");
    if (!reaped || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      return Fail("the writer ended on its own, status " + std::to_string(status));
    }
    return Tally(first, events, killed);
  }

 private:
  bool Fail(const std::string& why) {
    ADD_FAILURE() << why;
    return false;
  }

  // Reads the writer's reports until the moment to kill it. The first round measures: the
  // writer finishes a few versions. Then a writer's first version, which carries the start-up
  // of its process, is timed apart from the later ones: every other round kills inside it, the
  // rounds between wait for its end and kill among the next few. So kills come at both kinds
  // of moment, and every other round adds a whole version, however slow the machine.
  bool WaitForKillMoment(int in, std::vector<Event>* events) {
    const int ends = mFirstNs.empty() ? kCalibrationVersions : (mEarly ? 0 : 1);
    Event e;
    for (int seen = 0; seen < ends || events->empty();) {
      if (ReadEvent(in, &e) != 1) return false;
      events->push_back(e);
      if (e.kind != kStart) ++seen;
    }
    if (ends == kCalibrationVersions) return true;
    const double span = mEarly ? Median(mFirstNs) : kSpan * Median(mLaterNs.empty() ? mFirstNs : mLaterNs);
    SleepNanoseconds(static_cast<int64_t>(std::uniform_real_distribution<double>(0, span)(mRandom)));
    return true;
  }

  static double Median(std::vector<int64_t> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return static_cast<double>(times[times.size() / 2]);
  }

  // Reports alternate: a start of version v, then its end (or failure), v counting up.
  bool Tally(uint32_t first, const std::vector<Event>& events, KilledWriter* killed) {
    *killed = KilledWriter();
    killed->first = first;
    uint32_t v = first;
    const Event* start = nullptr;
    for (const Event& e : events) {
      if (e.v != v || (start == nullptr) != (e.kind == kStart)) return Fail("the writer's reports are out of order");
      if (start == nullptr) {
        start = &e;
        continue;
      }
      if (e.kind == kFailed) return Fail("the write of version " + std::to_string(v) + " reported a failure");
      (v == first ? mFirstNs : mLaterNs).push_back(e.ns - start->ns);
      ++killed->finished;
      start = nullptr;
      ++v;
    }
    killed->begun = v - first + (start != nullptr ? 1 : 0);
    return true;
  }

  std::mt19937 mRandom;
  bool mEarly = true;
  std::vector<int64_t> mFirstNs;  // whole first versions of writers
  std::vector<int64_t> mLaterNs;  // the other whole versions
};

}  // namespace

void KillWriters(uint32_t next, const VersionWriter& write, const KillCheck& check, const RoomCheck& room) {
  Rounds rounds;
  int kills = 0, versions = 0, inWrite = 0;
  while (kills < kEnoughKills || versions < kEnoughVersions || inWrite < kEnoughKillsInWrite) {
    if (kills == kMaxKills) {
      ADD_FAILURE() << kills << " kills, " << versions << " whole versions, " << inWrite << " kills inside a write";
      return;
    }
    KilledWriter killed;
    if (!rounds.Round(next, write, room, &killed)) return;
    ++kills;
    versions += static_cast<int>(killed.finished);
    if (killed.InWrite()) ++inWrite;
    check(killed, next);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ::testing::Test::RecordProperty("Kills", kills);
  ::testing::Test::RecordProperty("WholeVersions", versions);
  ::testing::Test::RecordProperty("KillsInsideAWrite", inWrite);
}

}  // namespace crashtest
