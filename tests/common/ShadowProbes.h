// Test support for shadow files: another process that locks each new shadow as it appears (or,
// gated, before its opener goes on), a first open held in the kernel while a second writer is
// started, a count of the opens a file sees, and saves run in a child that may hang.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WaitUntil.h"

namespace pxtest {

// True when `fd` is a regular file that stands in `folder` under a name holding `mark`.
inline bool NamedWithMark(int fd, const std::string& folder, const char* mark) {
  struct stat held;
  if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return false;
  DIR* dir = opendir(folder.c_str());  // opens of folders are not held: no deadlock
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(dir)) {
    struct stat named;
    if (strstr(e->d_name, mark) != nullptr && fstatat(dirfd(dir), e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      found = true;
  }
  closedir(dir);
  return found;
}

// A process that opens and locks (exclusively, never waiting) every new file in a host folder
// whose name holds `mark`, as it appears. It holds each for good, or with `letGo` only until it
// locks the next one. `gated`, it wins every race for the lock: the kernel holds each open of a
// file there until this process has answered it (a permission event), so an open that creates a
// shadow returns only once the shadow is locked; ok() is then false where opens cannot be held
// (without the right to).
class ShadowLocker {
 public:
  ShadowLocker(const std::string& folder, const char* mark, bool letGo, bool gated = false) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(taken_) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(ready[0]);
      close(taken_[0]);
      if (gated) Gate(folder, mark, ready[1]);
      Watch(folder, mark, letGo, ready[1]);
    }
    close(ready[1]);
    close(taken_[1]);
    char c = 0;
    ok_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~ShadowLocker() { Stop(); }
  bool ok() const { return ok_; }
  // Ends the process; how many shadows it locked.
  int Stop() {
    if (pid_ <= 0) return held_;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    char piece[256];
    ssize_t n;
    while ((n = read(taken_[0], piece, sizeof(piece))) > 0) held_ += static_cast<int>(n);
    close(taken_[0]);
    return held_;
  }

 private:
  [[noreturn]] void Watch(const std::string& folder, const char* mark, bool letGo, int ready) {
    const int in = inotify_init1(IN_CLOEXEC);
    if (in < 0 || inotify_add_watch(in, folder.c_str(), IN_CREATE) < 0) _exit(1);
    if (write(ready, "r", 1) != 1) _exit(1);
    std::vector<int> held;
    alignas(inotify_event) char events[8192];
    for (;;) {
      const ssize_t n = read(in, events, sizeof(events));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      for (ssize_t at = 0; at < n;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0 || strstr(e->name, mark) == nullptr) continue;
        const int fd = open((folder + "/" + e->name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
          close(fd);
          continue;
        }
        if (letGo && !held.empty()) {
          close(held.back());
          held.pop_back();
        }
        held.push_back(fd);
        if (write(taken_[1], "l", 1) != 1) _exit(1);
      }
    }
  }

  [[noreturn]] void Gate(const std::string& folder, const char* mark, int ready) {
    const int events = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC | O_LARGEFILE);
    if (events < 0 ||
        fanotify_mark(events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.c_str()) != 0)
      _exit(1);
    if (write(ready, "r", 1) != 1) _exit(1);
    alignas(fanotify_event_metadata) char buffer[8192];
    for (;;) {
      ssize_t n = read(events, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      for (auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(e, n); e = FAN_EVENT_NEXT(e, n)) {
        if (e->vers != FANOTIFY_METADATA_VERSION) _exit(1);
        if (e->fd < 0) continue;
        // The lock before the answer: the opener goes on only once it is taken.
        const bool locked = NamedWithMark(e->fd, folder, mark) && flock(e->fd, LOCK_EX | LOCK_NB) == 0;
        const fanotify_response answer = {e->fd, FAN_ALLOW};
        if (write(events, &answer, sizeof(answer)) != sizeof(answer)) _exit(1);
        if (!locked) {
          close(e->fd);
          continue;
        }
        if (write(taken_[1], "l", 1) != 1) _exit(1);  // its descriptor stays open: the lock is held for good
      }
    }
  }

  pid_t pid_ = -1;
  int taken_[2] = {-1, -1};
  bool ok_ = false;
  int held_ = 0;
};

// True when thread `tid` of this process waits on a futex; with `begin`, on one that lies in
// [begin, end).
inline bool WaitsOnFutexIn(pid_t tid, const void* begin = nullptr, const void* end = nullptr) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long nr = -1;
  unsigned long address = 0;
  if (!(in >> nr >> std::hex >> address) || nr != SYS_futex) return false;
  return begin == nullptr ||
         (address >= reinterpret_cast<uintptr_t>(begin) && address < reinterpret_cast<uintptr_t>(end));
}

// True when this process can tell which system call a thread of its own is in (/proc).
inline bool ThreadCallsCanBeSeen() {
  std::ifstream in("/proc/thread-self/syscall");
  std::string call;
  return std::getline(in, call) && !call.empty();
}

// Holds the first open of a file in a host folder whose name holds `mark` in the kernel (its
// open-permission event stays unanswered) and, while it is held, runs `whileHeld` once on a
// thread of its own (which must open nothing in the folder): then lets every open through as
// soon as a second such open comes (the fault: two at once), or `waiting()` answers true (looked
// at between events), or after kHangCap. Other opens pass at once. ok() is false where opens
// cannot be held (without CAP_SYS_ADMIN).
class HeldFirstOpen {
 public:
  HeldFirstOpen(const std::string& folder, const char* mark, std::function<void()> whileHeld,
                std::function<bool()> waiting)
      : mark_(mark), whileHeld_(std::move(whileHeld)), waiting_(std::move(waiting)) {
    fan_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC | O_LARGEFILE);
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (fan_ < 0 || stop_ < 0 ||
        fanotify_mark(fan_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.c_str()) != 0)
      return;
    folder_ = folder;
    thread_ = std::thread([this] { Run(); });
  }
  ~HeldFirstOpen() { Stop(); }
  HeldFirstOpen(const HeldFirstOpen&) = delete;
  HeldFirstOpen& operator=(const HeldFirstOpen&) = delete;
  bool ok() const { return thread_.joinable() || stopped_; }
  // Also closes the group: the opens that follow are not held by anyone.
  void Stop() {
    if (thread_.joinable()) {
      const uint64_t one = 1;
      if (write(stop_, &one, sizeof(one)) != sizeof(one)) {}
      thread_.join();
      stopped_ = true;
    }
    if (fan_ >= 0) close(fan_);
    if (stop_ >= 0) close(stop_);
    fan_ = stop_ = -1;
  }
  bool secondWhileHeld = false;  // read after Stop
  bool waited = false;
  bool timedOut = false;
  int opens = 0;  // of files whose name holds the mark

 private:
  void Answer(int fd) {
    const fanotify_response answer = {fd, FAN_ALLOW};
    if (write(fan_, &answer, sizeof(answer)) != sizeof(answer)) {}
    close(fd);
  }
  void LetHeldGo(std::vector<int>& held) {
    for (int fd : held) Answer(fd);
    held.clear();
  }
  void Run() {
    enum { kWaiting, kHolding, kPassing } state = kWaiting;
    std::vector<int> held;
    const auto cap = std::chrono::steady_clock::now() + kHangCap;
    for (;;) {
      pollfd ready[2] = {{fan_, POLLIN, 0}, {stop_, POLLIN, 0}};
      // While holding, the waiter is looked at between events.
      if (poll(ready, 2, state == kHolding ? 1 : -1) < 0 && errno != EINTR) break;
      if (ready[1].revents != 0) break;
      alignas(fanotify_event_metadata) char buffer[4096];
      ssize_t n = (ready[0].revents & POLLIN) != 0 ? read(fan_, buffer, sizeof(buffer)) : 0;
      for (auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer); n > 0 && FAN_EVENT_OK(e, n);
           e = FAN_EVENT_NEXT(e, n)) {
        if (e->fd < 0) continue;
        if (!NamedWithMark(e->fd, folder_, mark_)) {
          Answer(e->fd);
          continue;
        }
        ++opens;
        if (state == kPassing) {
          Answer(e->fd);
          continue;
        }
        held.push_back(e->fd);
        if (state == kWaiting) {
          state = kHolding;
          whileHeld_();
        } else {
          secondWhileHeld = true;
          state = kPassing;
          LetHeldGo(held);
        }
      }
      if (state != kHolding) continue;
      waited = waiting_();
      timedOut = !waited && std::chrono::steady_clock::now() > cap;
      if (waited || timedOut) {
        state = kPassing;
        LetHeldGo(held);
      }
    }
    LetHeldGo(held);
  }

  const char* mark_;
  std::function<void()> whileHeld_;
  std::function<bool()> waiting_;
  std::string folder_;
  int fan_ = -1;
  int stop_ = -1;
  bool stopped_ = false;
  std::thread thread_;
};

// Counts the opens of a host file from now on.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& host) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes too: identical events in a row would be told as one.
    ok_ = fd_ >= 0 && inotify_add_watch(fd_, host.c_str(), IN_OPEN | IN_CLOSE) >= 0;
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }
  int Opens() {
    alignas(inotify_event) char events[8192];
    ssize_t n;
    while ((n = read(fd_, events, sizeof(events))) > 0) {
      for (ssize_t at = 0; at < n;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if ((e->mask & IN_OPEN) != 0) ++opens_;
      }
    }
    return opens_;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  int opens_ = 0;
};

// How saves run in a child went: each save's verdict reaches the parent as it ends; `hung` when
// they had not all ended within kHangCap (the child is then killed).
struct SaveCount {
  int succeeded = 0;
  int failed = 0;
  bool hung = false;
};

// Runs `work(report)` in a child, which calls report(bool) once per save (from any thread or
// process it starts), `saves` times in all.
template <typename Work>
SaveCount SavesInChild(int saves, Work work) {
  SaveCount count;
  int fds[2];
  if (pipe(fds) != 0) {
    count.hung = true;
    return count;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const int out = fds[1];
    work([out](bool saved) {
      const ssize_t put = write(out, saved ? "s" : "f", 1);
      (void)put;
    });
    _exit(0);
  }
  close(fds[1]);
  const auto end = std::chrono::steady_clock::now() + kHangCap;
  while (count.succeeded + count.failed < saves) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready = {fds[0], POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    char verdict = 0;
    if (polled <= 0 || read(fds[0], &verdict, 1) != 1) break;
    ++(verdict == 's' ? count.succeeded : count.failed);
  }
  count.hung = count.succeeded + count.failed < saves;
  if (count.hung && child > 0) kill(child, SIGKILL);
  close(fds[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return count;
}

}  // namespace pxtest
