// Usage-log tail check: record lengths are walked from the header to the end of the file.
#include "usagelog/LogTail.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>

#include <SparvoJSON/LogHeader.h>
#include "baseutils/LittleEndian.h"
#include "pxos/FileSystem.h"

namespace SparvoInternal {

namespace {
const uint64_t kShortHeader = 6;  // time stamp, type, length below 255
const uint64_t kLongHeader = 10;  // the length 255 is followed by the 32-bit length
const unsigned char kLogTailLongForm = 0xFF;
const size_t kWindow = 64 * 1024;

// Reads the file through a window, so that a log of many small records costs few reads.
class Reader {
 public:
  explicit Reader(int fd) : mFd(fd) {}
  // The `size` bytes at `offset`, or null when they cannot be read.
  const unsigned char* At(uint64_t offset, size_t size) {
    if (offset < mStart || offset + size > mStart + mLength) {
      mStart = offset;
      mLength = 0;
      while (mLength < kWindow) {
        const ssize_t n = pread(mFd, mBytes + mLength, kWindow - mLength, static_cast<off_t>(mStart + mLength));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        mLength += static_cast<size_t>(n);
      }
      if (size > mLength) return nullptr;
    }
    return mBytes + (offset - mStart);
  }

 private:
  int mFd;
  uint64_t mStart = 0;
  size_t mLength = 0;
  unsigned char mBytes[kWindow];
};

// Where the last whole record ends, from the header on; `size` when every record is whole.
// -1 when the file cannot be read.
int64_t EndOfWholeRecords(int fd, uint64_t size) {
  std::unique_ptr<Reader> reader(new Reader(fd));
  uint64_t at = CLogHeader::kSize;
  while (at < size) {
    if (size - at < kShortHeader) return static_cast<int64_t>(at);
    const unsigned char* head = reader->At(at, kShortHeader);
    if (head == nullptr) return -1;
    uint64_t length = kShortHeader + head[5];
    if (head[5] == kLogTailLongForm) {
      if (size - at < kLongHeader) return static_cast<int64_t>(at);
      head = reader->At(at, kLongHeader);
      if (head == nullptr) return -1;
      length = kLongHeader + LoadLE32(head + 6);
    }
    if (size - at < length) return static_cast<int64_t>(at);
    at += length;
  }
  return static_cast<int64_t>(size);
}
}  // namespace

LogTail RepairLogTail(const char* path, uint64_t longest) {
  const int fd = pxos::Open(path, O_RDWR);
  if (fd < 0) return LogTail::kForeign;
  flock(fd, LOCK_EX);  // a live writer's record is finished first
  struct stat st;
  unsigned char header[CLogHeader::kSize];
  LogTail result = LogTail::kForeign;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) >= longest) {
    result = LogTail::kForeign;
  } else if (static_cast<uint64_t>(st.st_size) < CLogHeader::kSize) {
    result = LogTail::kShort;
  } else if (pread(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header)) &&
             memcmp(header, CLogHeader::mConstData, sizeof(CLogHeader::mConstData)) == 0) {
    // The platform code is not checked: a device of unknown platform writes 0 there.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const int64_t end = EndOfWholeRecords(fd, size);
    if (end < 0)
      result = LogTail::kUncut;
    else if (static_cast<uint64_t>(end) == size)
      result = LogTail::kWhole;
    else if (ftruncate(fd, static_cast<off_t>(end)) == 0)
      result = LogTail::kCut;
    else
      result = LogTail::kUncut;
  }
  pxos::Close(fd);
  return result;
}

}  // namespace SparvoInternal
