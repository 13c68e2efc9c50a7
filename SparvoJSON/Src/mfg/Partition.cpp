// Raw partition access: whole-block read, erase and write.
#include "mfg/Partition.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "baseutils/FdTransfer.h"
#include "pxos/FileSystem.h"
#include "pxos/Mtd.h"

namespace {
// The size is fixed at 4096; the device's real size is never queried.
const uint32_t kPartitionSize = 4096;
}  // namespace

CPartition::CPartition(char const* path) : mSize(kPartitionSize), mPath(nullptr) {
  // A null path is stored as an empty string, so a later open on it fails.
  if (path == nullptr) path = "";
  size_t length = strlen(path);
  // The owned copy is freed in the destructor; copying is deleted so the path is never freed
  // twice.
  mPath = new char[length + 1];
  memcpy(mPath, path, length + 1);
}

CPartition::~CPartition() { delete[] mPath; }

int CPartition::ReadAll(unsigned char* buffer) {
  if (buffer == nullptr) return 3;
  int fd = pxos::Open(mPath, O_RDONLY);
  if (fd < 0) return 3;
  size_t got = SparvoInternal::ReadFully(fd, buffer, mSize);
  int closed = close(fd);
  // A short read and a failed close both report 3.
  return (got == mSize && closed == 0) ? 0 : 3;
}

int CPartition::WriteAll(unsigned char* buffer) {
  if (buffer == nullptr) return 4;
  int fd = pxos::Open(mPath, O_WRONLY);
  if (fd < 0) return 4;
  // NOR flash programming can only clear bits, so the whole 4096 bytes are erased before the
  // write.
  if (pxos::MtdErase(fd, 0, mSize) != 0) {
    // errno is saved around close so that perror reports the erase error.
    int error = errno;
    close(fd);
    errno = error;
    perror("CPartition::WriteAll erase");
    return 5;
  }
  size_t put = SparvoInternal::WriteFully(fd, buffer, mSize);
  int closed = close(fd);
  // A short write and a failed close both report 4.
  return (put == mSize && closed == 0) ? 0 : 4;
}
