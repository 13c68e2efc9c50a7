// Report socket stand-in: one end of a socket pair goes to the caller; the other end is read
// into a per-path log whenever a test asks for it or another socket is made, and closed once
// the caller has closed its end. The log keeps the newest bytes of each path.
#include "Plovix/Tessel/ReportSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Plovix/Tessel/Host/ReportControl.h"

namespace Plovix {
namespace Tessel {

namespace {
struct Peer {
  std::string path;
  int fd;
};
// Some thousands of the services' 8-byte messages; a multiple of 8, so that none is cut.
constexpr size_t kLogLimit = 64 * 1024;

struct State {
  std::mutex lock;
  std::vector<Peer> peers;
  std::map<std::string, std::string> log;
  bool fail = false;
  bool hangUp = false;
  std::function<void(const std::string&)> watcher;
};
State& S() {
  static State* s = new State;
  return *s;
}

// Reads what is waiting on every peer; closes the ones whose writer has gone.
void DrainLocked(State& s) {
  for (auto it = s.peers.begin(); it != s.peers.end();) {
    char buf[512];
    ssize_t n;
    while ((n = read(it->fd, buf, sizeof(buf))) > 0) {
      std::string& log = s.log[it->path];
      log.append(buf, static_cast<size_t>(n));
      if (log.size() > kLogLimit) log.erase(0, log.size() - kLogLimit);
    }
    if (n == 0) {
      close(it->fd);
      it = s.peers.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

int CreateReportSocket(const char* path) {
  State& s = S();
  std::function<void(const std::string&)> watcher;
  int fd;
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (s.fail || path == nullptr) return -1;
    DrainLocked(s);  // the peers of the sockets their callers have closed go
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
    if (s.hangUp) {
      close(fds[1]);
    } else {
      fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
      s.peers.push_back(Peer{path, fds[1]});
    }
    watcher = s.watcher;
    fd = fds[0];
  }
  if (watcher) watcher(path);  // unlocked: the watcher may ask for the bytes so far
  return fd;
}

namespace Host {
std::string ReportBytes(const std::string& path) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  DrainLocked(s);
  return s.log[path];
}
void FailReportSockets(bool fail) {
  std::lock_guard<std::mutex> g(S().lock);
  S().fail = fail;
}
void HangUpReportSockets(bool hangUp) {
  std::lock_guard<std::mutex> g(S().lock);
  S().hangUp = hangUp;
}
void ResetReports() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  DrainLocked(s);
  s.log.clear();
  s.fail = false;
  s.hangUp = false;
  s.watcher = nullptr;
}
void OnReportSocket(std::function<void(const std::string& path)> watcher) {
  std::lock_guard<std::mutex> g(S().lock);
  S().watcher = std::move(watcher);
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
