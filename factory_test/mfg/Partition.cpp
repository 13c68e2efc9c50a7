// Raw partition access through the device-root wrappers and the MTD seam.
#include "mfg/Partition.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pxos/FileSystem.h"
#include "pxos/Mtd.h"

namespace {
// Reads or writes a whole 4096-byte NOR partition through a descriptor opened by path with
// pxos::Open. ReadFully and WriteFully loop until every byte is moved. They retry on EINTR and
// fail on an error or a zero-length transfer. WriteAll erases the range with pxos::MtdErase before
// writing, because NOR flash must be erased before it is rewritten.
const uint32_t kPartitionSize = 4096;

bool ReadFully(int fd, unsigned char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the end was reached before the partition was filled; that counts as
    // failure, not partial success.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFully(int fd, const unsigned char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

CPartition::CPartition(const char* path) : mSize(kPartitionSize), mPath(nullptr) {
  // A null path becomes empty, so mPath is always an owned, terminated string.
  if (path == nullptr) path = "";
  const size_t length = strlen(path);
  mPath = new char[length + 1];
  memcpy(mPath, path, length + 1);
}

CPartition::~CPartition() { delete[] mPath; }

int CPartition::ReadAll(unsigned char* buffer) {
  if (buffer == nullptr) return 3;
  int fd = pxos::Open(mPath, O_RDONLY);
  if (fd < 0) return 3;
  const bool read = ReadFully(fd, buffer, mSize);
  // The descriptor is closed even after a failed read, and a close error also fails the call.
  const bool closed = close(fd) == 0;
  return read && closed ? 0 : 3;
}

int CPartition::WriteAll(unsigned char* buffer) {
  if (buffer == nullptr) return 4;
  int fd = pxos::Open(mPath, O_WRONLY);
  if (fd < 0) return 4;
  if (pxos::MtdErase(fd, 0, mSize) != 0) {
    // errno is saved around close so that perror reports the erase failure, not something close
    // set.
    const int error = errno;
    close(fd);
    errno = error;
    perror("CPartition::WriteAll erase");
    return 5;
  }
  const bool written = WriteFully(fd, buffer, mSize);
  const bool closed = close(fd) == 0;
  return written && closed ? 0 : 4;
}
