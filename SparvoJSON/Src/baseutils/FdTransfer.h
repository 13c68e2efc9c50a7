// Whole transfers on a file descriptor: short reads and writes carry on, and a call cut
// off by a signal is made again. Writes go through the OS seam.
#pragma once
#include <unistd.h>
#include <cerrno>
#include <cstddef>

#include "pxos/FileSystem.h"

namespace SparvoInternal {

// One read, made again after a signal; <0 on an error, 0 at the end.
inline ssize_t ReadSome(int fd, void* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// `step(done)` moves the next piece; returns the bytes moved before an error or the end.
template <typename Step>
size_t TransferFully(size_t size, Step step) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Reads until `size` bytes, the end of the file or an error; returns the count read.
inline size_t ReadFully(int fd, void* buffer, size_t size) {
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  return TransferFully(size, [&](size_t done) { return ::read(fd, bytes + done, size - done); });
}

// Writes until `size` bytes or an error; returns the count written.
inline size_t WriteFully(int fd, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return TransferFully(size, [&](size_t done) { return pxos::Write(fd, bytes + done, size - done); });
}

}  // namespace SparvoInternal
