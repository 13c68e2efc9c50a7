// Local stream sockets, connected or bound through the device-root wrappers.
#include "util/Sockets.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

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
  const int result = pxos::ConnectLocal(fd, path);
  return result < 0 ? Fail(fd, result) : fd;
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
