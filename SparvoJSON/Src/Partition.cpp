// Raw partition access: whole-block read, erase and write.
#include "Partition.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "pxos/DeviceSeams.h"
#include "pxos/FileSystem.h"

namespace {
// Every read and write moves exactly this many bytes, and a shorter transfer counts as a failure.
const uint32_t kPartitionSize = 4096;

// Loops over short transfers; `step(done)` moves the next piece. Returns the bytes moved
// before an error or the end of the file.
template <typename Step>
size_t TransferFully(size_t size, Step step) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = step(done);
    // An interrupted call moved nothing and is tried again; end of file (0) or any other error
    // ends the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}
}  // namespace

CPartition::CPartition(char const* path) : mSize(kPartitionSize), mPath(nullptr) {
  // A null path is stored as an empty string, so mPath always owns a terminated copy.
  if (path == nullptr) path = "";
  size_t length = strlen(path);
  mPath = new char[length + 1];
  memcpy(mPath, path, length + 1);
}

CPartition::~CPartition() { delete[] mPath; }

int CPartition::ReadAll(unsigned char* buffer) {
  // Returns 3 for every read failure: a null buffer, an open error, a short read or a failed
  // close.
  if (buffer == nullptr) return 3;
  int fd = pxos::Open(mPath, O_RDONLY);
  if (fd < 0) return 3;
  size_t got = TransferFully(mSize, [&](size_t done) { return read(fd, buffer + done, mSize - done); });
  int closed = close(fd);
  return (got == mSize && closed == 0) ? 0 : 3;
}

int CPartition::WriteAll(unsigned char* buffer) {
  if (buffer == nullptr) return 4;
  int fd = pxos::Open(mPath, O_WRONLY);
  if (fd < 0) return 4;
  // The whole region is erased before the write. An erase failure returns 5, and errno is saved
  // across close so that perror reports the erase error.
  if (pxos::MtdErase(fd, 0, mSize) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    perror("CPartition::WriteAll erase");
    return 5;
  }
  size_t put = TransferFully(mSize, [&](size_t done) { return write(fd, buffer + done, mSize - done); });
  int closed = close(fd);
  return (put == mSize && closed == 0) ? 0 : 4;
}
