// Simulated MTD erase on a regular file.
#include "MtdFile.h"

#include <errno.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace pxos {

int EraseFileRange(int fd, uint32_t start, uint32_t length) {
  // Written a block at a time, so no request size decides how much memory is taken.
  static const std::vector<unsigned char> ones(64 * 1024, 0xFF);
  const uint64_t end = static_cast<uint64_t>(start) + length;
  uint64_t at = start;
  while (at < end) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(ones.size(), end - at));
    ssize_t n = pwrite(fd, ones.data(), chunk, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    at += static_cast<uint64_t>(n);
  }
  return 0;
}

}  // namespace pxos
