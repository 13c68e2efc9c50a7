// Local stream sockets, connected or bound through the device-root wrappers.
#include "util/Sockets.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "LocalConnect.h"
#include "pxos/FileSystem.h"

namespace {
// A stream socket for a path that fits a sockaddr_un (108 bytes with the terminator).
int OpenFor(const char* path) {
  if (path == nullptr || strlen(path) >= sizeof(sockaddr_un::sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return socket(AF_UNIX, SOCK_STREAM, 0);
}

std::atomic<int> gReportConnectMsecs{kReportConnectMsecs};

// Closes the socket and hands back the failing call's result with its errno.
int Fail(int fd, int result) {
  const int error = errno;
  close(fd);
  errno = error;
  return result;
}
}  // namespace

int create_report_socket(const char* path) {
  const int fd = OpenFor(path);
  if (fd < 0) return fd;
  const int result = SparvoLocal::ConnectWithin(fd, path, gReportConnectMsecs.load());
  return result < 0 ? Fail(fd, result) : fd;
}

void set_report_connect_msecs(int msecs) {
  gReportConnectMsecs = msecs >= 1 && msecs <= kReportConnectMsecs ? msecs : kReportConnectMsecs;
}

int create_listening_socket(const char* path) {
  const int fd = OpenFor(path);
  if (fd < 0) return fd;
  pxos::Unlink(path);
  int result = pxos::BindLocal(fd, path);
  if (result < 0) return Fail(fd, result);
  result = listen(fd, 20);
  if (result < 0) {
    Fail(fd, result);
    const int error = errno;
    pxos::Unlink(path);
    errno = error;
    return result;
  }
  return fd;
}
