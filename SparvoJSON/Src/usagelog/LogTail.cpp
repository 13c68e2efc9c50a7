// Usage-log tail check: record lengths are walked from the header to the end of the file; when
// they do not reach it exactly, the rest is told apart as a torn last append or as damage.
#include "usagelog/LogTail.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <SparvoJSON/LogDataPack.h>
#include <SparvoJSON/LogHeader.h>
#include "baseutils/LittleEndian.h"
#include "pxos/FileSystem.h"

namespace SparvoInternal {

namespace {
const uint64_t kShortHeader = 6;  // time stamp, type, length below 255
const uint64_t kLongHeader = 10;  // the length 255 is followed by the 32-bit length
const unsigned char kLogTailLongForm = 0xFF;
const size_t kWindow = 64 * 1024;

// The payload fields of each record kind, in the order its class packs them: 1, 2 or 4 for a
// number of that many bytes, t for a text and its zero byte. Null for a type no kind has.
const char* Fields(unsigned char type) {
  static const char* const kKinds[] = {nullptr, "41",   "4",   "",     "1", "t",  "",   "t",  "4tt1", "1",
                                       "ttt",   "41",   "",    "",     "t", "t",  "22", "4t", "4tt",  "4tt4",
                                       "4tt",   "4tt2", "4tt", "4tt2", "",  "2t", "t",  "2"};
  static const char* const kGameKinds[] = {"t", "", "tt", "tt", "t", "", "t", ""};  // 64 to 71
  if (type < sizeof(kKinds) / sizeof(kKinds[0])) return kKinds[type];
  if (type >= 64 && type < 64 + sizeof(kGameKinds) / sizeof(kGameKinds[0])) return kGameKinds[type - 64];
  return nullptr;
}

// The fewest bytes the fields from `f` on take: a text at least its zero byte.
uint64_t LeastSize(const char* f) {
  uint64_t size = 0;
  for (; *f != '\0'; ++f) size += *f == 't' ? 1 : static_cast<uint64_t>(*f - '0');
  return size;
}

enum class Head { kBad, kShort, kGood };

struct HeadInfo {
  Head head;           // kBad: no writer makes it; kShort: the bytes there agree, but are fewer
  const char* fields;  // kGood: the kind's fields
  uint64_t header;     // kGood: 6 or 10
  uint64_t size;       // kGood: header and payload
};

// The record header at `b`, of which `avail` bytes are there.
HeadInfo ReadHead(const unsigned char* b, uint64_t avail) {
  HeadInfo h{Head::kShort, nullptr, kShortHeader, 0};
  const HeadInfo bad{Head::kBad, nullptr, 0, 0};
  if (avail < 5) return h;
  h.fields = Fields(b[4]);
  if (h.fields == nullptr) return bad;
  if (avail < kShortHeader) return h;
  uint64_t length = b[5];
  if (b[5] == kLogTailLongForm) {
    if (avail < kLongHeader) return h;
    h.header = kLongHeader;
    length = LoadLE32(b + 6);
    if (length < kLogTailLongForm) return bad;  // such a length has the short form
  }
  // No pack is larger than its cap; a kind without texts has one payload size.
  if (h.header + length > CLogDataPack::kMaxSize) return bad;
  const uint64_t least = LeastSize(h.fields);
  if (strchr(h.fields, 't') == nullptr ? length != least : length < least) return bad;
  h.head = Head::kGood;
  h.size = h.header + length;
  return h;
}

// Whether the `seen` bytes of a payload declared `length` bytes long (seen <= length) agree
// with its kind's fields: numbers of their width, texts up to their first zero byte, ending
// exactly at the declared length as far as the bytes seen tell.
bool FieldsAgree(const char* fields, const unsigned char* payload, uint64_t seen, uint64_t length) {
  uint64_t at = 0;
  for (const char* f = fields; *f != '\0'; ++f) {
    if (at >= seen) return at + LeastSize(f) <= length;  // the rest is not there
    if (*f == 't') {
      const void* zero = memchr(payload + at, 0, seen - at);
      if (zero == nullptr) return seen + 1 + LeastSize(f + 1) <= length;
      at = static_cast<uint64_t>(static_cast<const unsigned char*>(zero) - payload) + 1;
    } else {
      at += static_cast<uint64_t>(*f - '0');
    }
    if (at > length) return false;
  }
  return at == length;
}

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

bool ReadAll(int fd, unsigned char* bytes, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Where the record lengths, walked from the header, stop being those of whole records: `size`
// when they reach the end exactly. -1 when the file cannot be read.
int64_t EndOfWholeRecords(int fd, uint64_t size) {
  std::unique_ptr<Reader> reader(new (std::nothrow) Reader(fd));
  if (!reader) return -1;
  uint64_t at = CLogHeader::kSize;
  while (at < size) {
    const uint64_t avail = size - at < kLongHeader ? size - at : kLongHeader;
    const unsigned char* head = reader->At(at, static_cast<size_t>(avail));
    if (head == nullptr) return -1;
    const HeadInfo h = ReadHead(head, avail);
    if (h.head != Head::kGood || h.size > size - at) break;
    at += h.size;
  }
  return static_cast<int64_t>(at);
}

// The records after the header, where the walk stopped short of the end at `stop`: a torn
// append is a prefix of one record that no whole record follows; anything else is damage.
LogTailCheck Judge(int fd, uint64_t size, uint64_t stop) {
  const LogTailCheck unknown{LogTail::kUncut, stop, stop};
  const size_t n = static_cast<size_t>(size - CLogHeader::kSize);
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[n]);
  // whole[p]: from p on, the bytes are whole records up to the end.
  std::unique_ptr<unsigned char[]> whole(new (std::nothrow) unsigned char[n + 1]);
  if (!bytes || !whole || !ReadAll(fd, bytes.get(), n, CLogHeader::kSize)) return unknown;
  whole[n] = 1;
  bool anyWhole = false;
  for (size_t p = n; p-- > 0;) {
    const HeadInfo h = ReadHead(bytes.get() + p, n - p);
    whole[p] = h.head == Head::kGood && h.size <= n - p && whole[p + h.size] &&
               FieldsAgree(h.fields, bytes.get() + p + h.header, h.size - h.header, h.size - h.header);
    anyWhole = anyWhole || whole[p];
  }
  const size_t at = static_cast<size_t>(stop - CLogHeader::kSize);
  const HeadInfo h = ReadHead(bytes.get() + at, n - at);
  const bool pastEnd = h.head == Head::kShort || (h.head == Head::kGood && h.size > n - at);
  const bool torn = h.head == Head::kShort || (pastEnd && FieldsAgree(h.fields, bytes.get() + at + h.header,
                                                                      n - at - h.header, h.size - h.header));
  if (torn && !anyWhole) return LogTailCheck{LogTail::kCut, stop, stop};
  size_t resume = at + 1;
  while (!whole[resume]) ++resume;
  // A record that claims bytes past the end would take in what is appended next.
  return LogTailCheck{pastEnd ? LogTail::kBuried : LogTail::kDamaged, stop, CLogHeader::kSize + resume};
}
}  // namespace

LogTailCheck RepairLogTail(const char* path, uint64_t longest) {
  LogTailCheck check{LogTail::kForeign, 0, 0};
  const int fd = pxos::Open(path, O_RDWR);
  if (fd < 0) return check;
  flock(fd, LOCK_EX);  // a live writer's record is finished first
  struct stat st;
  unsigned char header[CLogHeader::kSize];
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) >= longest) {
    check.tail = LogTail::kForeign;
  } else if (static_cast<uint64_t>(st.st_size) < CLogHeader::kSize) {
    check.tail = LogTail::kShort;
  } else if (pread(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header)) &&
             memcmp(header, CLogHeader::mConstData, sizeof(CLogHeader::mConstData)) == 0) {
    // The platform code is not checked: a device of unknown platform writes 0 there.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const int64_t end = EndOfWholeRecords(fd, size);
    if (end < 0)
      check.tail = LogTail::kUncut;
    else if (static_cast<uint64_t>(end) == size)
      check.tail = LogTail::kWhole;
    else
      check = Judge(fd, size, static_cast<uint64_t>(end));
    if (check.tail == LogTail::kCut && ftruncate(fd, static_cast<off_t>(check.at)) != 0) check.tail = LogTail::kUncut;
  }
  pxos::Close(fd);
  return check;
}

}  // namespace SparvoInternal
