// Local stream sockets, connected or bound through the device-root wrappers.
#include "util/Sockets.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "pxos/FileSystem.h"

namespace {
// A sockaddr_un holds 108 path bytes; the path must leave room for its terminator.
bool FitsAddress(const char* path) {
  return path != nullptr && strlen(path) < sizeof(sockaddr_un::sun_path);
}
}  // namespace

int create_report_socket(const char* path) {
  if (!FitsAddress(path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return fd;
  int result = pxos::ConnectLocal(fd, path);
  if (result < 0) {
    int error = errno;
    close(fd);
    errno = error;
    return result;
  }
  return fd;
}

int create_listening_socket(const char* path) {
  if (!FitsAddress(path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return fd;
  pxos::Unlink(path);
  int result = pxos::BindLocal(fd, path);
  if (result < 0) {
    int error = errno;
    close(fd);
    errno = error;
    return result;
  }
  result = listen(fd, 20);
  if (result < 0) {
    int error = errno;
    close(fd);
    pxos::Unlink(path);
    errno = error;
    return result;
  }
  return fd;
}
