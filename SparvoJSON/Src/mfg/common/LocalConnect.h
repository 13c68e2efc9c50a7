// A bounded connect to a local (AF_UNIX) socket at a device path: the data library's daemon
// requests and the factory program's report socket. Included by both.
#pragma once
#include <sys/socket.h>
#include <sys/time.h>
#include <cerrno>
#include <chrono>

#include "pxos/FileSystem.h"

namespace SparvoLocal {
// Connects `fd` to `path` within `msecs` milliseconds: 0, or -1 with errno set (ETIMEDOUT once
// the time is up). A local connect has no pending state to poll: with the listener's queue full
// a non-blocking one fails at once (EAGAIN) and the socket reads as writable. The kernel's own
// wait for room in the queue ends at the send timeout, so that is set to the time left, and
// taken off again after.
inline int ConnectWithin(int fd, const char* path, int msecs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
  int result = -1;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      errno = ETIMEDOUT;
      break;
    }
    timeval limit{static_cast<time_t>(left / 1000), static_cast<suseconds_t>((left % 1000) * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    result = pxos::ConnectLocal(fd, path);
    if (result == 0 || errno != EINTR) break;
  }
  const int error = errno;
  timeval none{0, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof(none));
  errno = error;
  return result;
}
}  // namespace SparvoLocal
