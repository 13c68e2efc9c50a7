// Usage-log tail check: record lengths are walked from the header to the end of the file; when
// they do not reach it exactly, the rest is taken apart into whole records, damage (kept) and
// a torn last append (cut).
#include "usagelog/LogTail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include <SparvoJSON/LogDataPack.h>
#include <SparvoJSON/LogHeader.h>
#include "baseutils/BoundedLock.h"
#include "baseutils/LittleEndian.h"
#include "pxos/FileSystem.h"

namespace SparvoInternal {

namespace {
const uint64_t kShortHeader = 6;  // time stamp, type, length below 255
const uint64_t kLongHeader = 10;  // the length 255 is followed by the 32-bit length
const unsigned char kLogTailLongForm = 0xFF;
const size_t kWindow = 64 * 1024;
const unsigned kBackUp = 8;  // records walked back before a stop
const uint32_t kByte = 2;    // what a damaged byte costs a reading (a cut one a little less)
// The walk of the lengths is trusted through damaged records of up to this many payload bytes,
// up to this many of them: beyond, telling one changed byte costs too much.
const uint64_t kOneByteOffMost = 4096;
const unsigned kDamagedMost = 8;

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
  const bool texts = strchr(h.fields, 't') != nullptr;
  if (avail < kShortHeader) return h;
  uint64_t length = b[5];
  if (b[5] == kLogTailLongForm) {
    // Only a text makes a payload that long; no pack is larger than its cap.
    if (!texts) return bad;
    if (avail < kLongHeader) {
      const uint64_t least = LoadLE(b + 6, static_cast<unsigned>(avail - kShortHeader));
      if (kLongHeader + least > CLogDataPack::kMaxSize) return bad;
      if (avail == kLongHeader - 1 && least < kLogTailLongForm) return bad;  // the top byte is 0 below the cap
      return h;
    }
    h.header = kLongHeader;
    length = LoadLE32(b + 6);
    if (length < kLogTailLongForm) return bad;  // such a length has the short form
  }
  if (h.header + length > CLogDataPack::kMaxSize) return bad;
  // A kind without texts has one payload size.
  const uint64_t least = LeastSize(h.fields);
  if (!texts ? length != least : length < least) return bad;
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

// Walks the record lengths from `start`. `size` when they reach the end exactly; else a
// record start a few records before where they stop (the bytes just before a tear or damage
// may have been read as a record they are not). -1 when the file cannot be read.
int64_t WalkRecords(int fd, uint64_t size, uint64_t start) {
  std::unique_ptr<Reader> reader(new (std::nothrow) Reader(fd));
  if (!reader) return -1;
  uint64_t back[kBackUp];
  unsigned count = 0;
  uint64_t at = start;
  while (at < size) {
    const uint64_t avail = size - at < kLongHeader ? size - at : kLongHeader;
    const unsigned char* head = reader->At(at, static_cast<size_t>(avail));
    if (head == nullptr) return -1;
    const HeadInfo h = ReadHead(head, avail);
    if (h.head != Head::kGood || h.size > size - at) break;
    // A record that fits the window must agree with its kind too.
    const unsigned char* record = h.size <= kWindow ? reader->At(at, static_cast<size_t>(h.size)) : nullptr;
    if (record != nullptr && !FieldsAgree(h.fields, record + h.header, h.size - h.header, h.size - h.header)) break;
    back[count++ % kBackUp] = at;
    at += h.size;
  }
  if (at == size) return static_cast<int64_t>(size);
  return static_cast<int64_t>(count == 0 ? at : count < kBackUp ? back[0] : back[count % kBackUp]);
}

// The bytes from a record start to the end of the log, taken apart into whole records, runs
// of damaged bytes and a torn last append.
class Records {
 public:
  Records(const unsigned char* bytes, uint64_t size) : b(bytes), n(size) {}

  // The size of the whole record at `p` (its bytes agree with its kind), 0 when none starts there.
  uint64_t Whole(uint64_t p) const {
    const HeadInfo h = ReadHead(b + p, n - p);
    if (h.head != Head::kGood || h.size > n - p) return 0;
    return FieldsAgree(h.fields, b + p + h.header, h.size - h.header, h.size - h.header) ? h.size : 0;
  }
  // Whether the bytes from `p` to the end are the start of a record of some kind: a torn append.
  bool Torn(uint64_t p) const {
    const HeadInfo h = ReadHead(b + p, n - p);
    if (h.head == Head::kShort) return true;
    return h.head == Head::kGood && h.size > n - p &&
           FieldsAgree(h.fields, b + p + h.header, n - p - h.header, h.size - h.header);
  }
  // Torn, with the whole header there: its kind and length are known.
  bool TornWithHead(uint64_t p) const { return ReadHead(b + p, n - p).head == Head::kGood && Torn(p); }
  // Whether a record read from `p` would take in bytes appended at the end.
  bool ClaimsPastEnd(uint64_t p) const {
    const HeadInfo h = ReadHead(b + p, n - p);
    return h.head == Head::kGood && h.size > n - p;
  }
  // Whether the bytes of the record at `p` agree with its kind up to `q`.
  bool AgreesUpTo(uint64_t p, uint64_t q) const {
    const HeadInfo h = ReadHead(b + p, q - p);
    if (h.head != Head::kGood) return h.head == Head::kShort;
    const uint64_t length = h.size - h.header;
    const uint64_t seen = q - p - h.header < length ? q - p - h.header : length;
    return FieldsAgree(h.fields, b + p + h.header, seen, length);
  }

  const unsigned char* b;
  uint64_t n;
};

// The reading of the bytes that takes the fewest of them as damage. Up to the first damage,
// the record starts are those walked from the header, and a torn append there is cut whatever
// its inside happens to read as. After damage, a record may be read out of step: a torn append
// is cut only after a whole record, with its header there, when no whole record ends the log
// (a last record may be whole, read out of step as the start of one), and its bytes count as
// damage, so that no reading that cuts whole records is cheaper. Damage ends at the end of the
// log or where a whole record with a payload starts.
class Parse {
 public:
  explicit Parse(const Records& records) : r(records) {}

  // Fills in the damage and the end of the log.
  bool Follow(uint64_t from, LogTailCheck& check) {
    if (!Run()) return false;
    uint64_t p = 0, run = 0, step = 0;
    bool clean = true, boundary = true;  // no damage yet; after the header or a whole record
    while (p < r.n) {
      const uint64_t whole = r.Whole(p);
      const uint32_t onWithout = skip[p + 1] + kByte;
      if (boundary &&
          (clean ? r.Torn(p) : Cut(p) <= (whole != 0 && bound[p + whole] < onWithout ? bound[p + whole] : onWithout)))
        break;
      // An empty record (six bytes) is too easily read out of damage to end it.
      if (whole != 0 && (boundary || whole != kShortHeader) &&
          (clean ? cleanCost[step + 1] : bound[p + whole]) <= onWithout) {
        if (!boundary && check.runs == 1) Judged(run, p, from, check);
        p += whole;
        ++step;
        boundary = true;
        continue;
      }
      if (boundary) {
        ++check.runs;
        if (clean) run = p;
        if (check.damageAt == 0) check.damageAt = from + p;
      }
      if (from + p - check.damageAt == check.damageRun) ++check.damageRun;
      ++check.damaged;
      ++p;
      clean = boundary = false;
    }
    if (!boundary && check.runs == 1) Judged(run, p, from, check);
    check.end = from + p;
    return true;
  }

 private:
  // The fewest damaged bytes from `p` on (in kByte units), after damage: skip[p] within a run
  // of damage (`p` itself may be damaged), bound[p] after a whole record; cleanCost[i] from the
  // i-th record start walked without damage.
  bool Run() {
    skip.reset(new (std::nothrow) uint32_t[r.n + 1]);
    bound.reset(new (std::nothrow) uint32_t[r.n + 1]);
    if (!skip || !bound) return false;
    endsWhole = false;
    for (uint64_t p = 0; p < r.n && !endsWhole; ++p) endsWhole = r.Whole(p) == r.n - p;
    skip[r.n] = bound[r.n] = 0;
    for (uint64_t p = r.n; p-- > 0;) {
      uint32_t run = skip[p + 1] + kByte;
      const uint64_t whole = r.Whole(p);
      if (whole != 0 && whole != kShortHeader && bound[p + whole] < run) run = bound[p + whole];
      skip[p] = run;
      uint32_t after = run;
      if (whole != 0 && bound[p + whole] < after) after = bound[p + whole];
      bound[p] = Cut(p) < after ? Cut(p) : after;
    }
    uint64_t steps = 0, p = 0;
    for (uint64_t whole; p < r.n && !r.Torn(p) && (whole = r.Whole(p)) != 0; p += whole) ++steps;
    cleanCost.reset(new (std::nothrow) uint32_t[steps + 1]);
    if (!cleanCost) return false;
    cleanCost[steps] = p == r.n || r.Torn(p) ? 0 : skip[p];
    std::unique_ptr<uint64_t[]> starts(new (std::nothrow) uint64_t[steps + 1]);
    if (!starts) return false;
    p = 0;
    for (uint64_t i = 0; i < steps; ++i) starts[i] = p, p += r.Whole(p);
    for (uint64_t i = steps; i-- > 0;) {
      const uint32_t without = skip[starts[i] + 1] + kByte;
      cleanCost[i] = cleanCost[i + 1] < without ? cleanCost[i + 1] : without;
    }
    return true;
  }
  // The first run of damage, from `run` to `end`: a header there that claims bytes past the end
  // of the log would take in what is appended, unless the run is the start of a torn append
  // (its bytes agree with the kind up to the next whole record). Later runs may begin at a
  // record read out of step, and a reader that trusts lengths is lost at the first anyway.
  void Judged(uint64_t run, uint64_t end, uint64_t from, LogTailCheck& check) const {
    if (check.buriedAt != 0 || !r.ClaimsPastEnd(run)) return;
    uint64_t next = run + 1;  // a torn append ends where any whole record starts
    while (next < end && r.Whole(next) == 0) ++next;
    if (!r.AgreesUpTo(run, next)) check.buriedAt = from + run;
  }

  // What cutting a torn append at `p` costs after damage: its bytes, as if they were damage,
  // less a little, so that of two readings that lose as many bytes the one that cuts wins.
  uint32_t Cut(uint64_t p) const {
    return !endsWhole && r.TornWithHead(p) ? static_cast<uint32_t>(r.n - p) * kByte - 1 : UINT32_MAX;
  }

  const Records& r;
  std::unique_ptr<uint32_t[]> skip;
  std::unique_ptr<uint32_t[]> bound;
  std::unique_ptr<uint32_t[]> cleanCost;
  bool endsWhole = false;  // some whole record ends where the log ends
};

// The walk of a reader that trusts record lengths: the one that finds what is appended. Damage
// inside a record (a text byte zeroed, a terminator overwritten) changes no length, so the walk
// stays in step with the appends; whatever it does not end on is then the start of the last
// append or two, cut whatever its bytes read as, so that the next append is reached. The walk
// is not trusted where it may have left the appends' step: where a damaged record needs more
// than one changed byte inside it to agree with its kind, or, read as a whole one whose length
// is the damaged byte, ends where whole records run to the end; where it stops at a header no
// writer makes whose lengths reach the end anyway, or which whole records with a payload
// follow; or where a whole record with a payload follows a torn start in the bytes it would cut
// (a writer that did not look again appended behind a torn one). A tail that is a whole record
// but for its length is kept, and appending to it halts.
class LengthWalk {
 public:
  explicit LengthWalk(const Records& records) : r(records) {}

  // Whether the walk is trusted; then the log is to end at `keep`, and `buriedAt` is where a
  // kept last record would hide what is appended (r.n when none). False when memory runs
  // short too.
  bool Trusted(uint64_t& keep, uint64_t& buriedAt) {
    if (!Walk()) return false;
    keep = end;
    buriedAt = r.n;
    Follows();
    // A damaged record that one changed byte inside it does not explain, or whose length may be
    // the damaged byte: the walk may have left the step.
    unsigned damaged = 0;
    for (uint64_t p = 0; p < end; p += ReadHead(r.b + p, r.n - p).size) {
      if ((mark[p] & kDamaged) == 0) continue;
      if (++damaged > kDamagedMost || !OneByteOff(p) || OtherReading(p) == Other::kRecordsFollow) return false;
    }
    if (end < r.n) {
      const HeadInfo tail = ReadHead(r.b + end, r.n - end);
      // A tail whose bytes agree with its kind is one torn append, whatever else they read as.
      const Other other = r.Torn(end) ? Other::kNone : OtherReading(end);
      if (other == Other::kRecordsFollow) return false;
      if (other == Other::kEndsLog) {
        // The tail is a whole record but for a damaged byte of its length (a torn append's
        // fields run past the tear): it is kept, and where that length hides what would be
        // appended, appending halts.
        if (LengthsReachEnd(end)) return false;
        keep = r.n;
        buriedAt = end;
      } else if (tail.head == Head::kBad && (LengthsReachEnd(end) || Covered())) {
        // A header no writer makes (two torn appends read as one, say) starts the tail only
        // where the lengths from it do not reach the end either (else what is appended is
        // reached anyway) and no whole record with a payload leads from it to the end (else it
        // is damage that whole records follow).
        return false;
      } else if (BehindTear()) {
        return false;
      }
    }
    return true;
  }

 private:
  enum : unsigned char { kStart = 1, kDamaged = 2, kRuns = 4, kRunsToFew = 8 };

  // Marks the record starts of the walk (and its end) and the damaged records among them.
  bool Walk() {
    mark.reset(new (std::nothrow) unsigned char[r.n + 1]());
    if (!mark) return false;
    uint64_t p = 0;
    while (p < r.n) {
      const HeadInfo h = ReadHead(r.b + p, r.n - p);
      if (h.head != Head::kGood || h.size > r.n - p) break;
      mark[p] = static_cast<unsigned char>(kStart | (r.Whole(p) == 0 ? kDamaged : 0));
      p += h.size;
    }
    mark[p] |= kStart;
    end = p;
    return true;
  }

  // Marks where one or more whole records start, none of them on the walk, and lead to the end
  // of the log or to a torn append that is not the walk's end: another reading of the bytes,
  // out of the walk's step. kRuns when they lead to the end or to a torn append with its header
  // whole; kRunsToFew when to a few last bytes too. Where the walk's own tail is one torn
  // append, those few bytes do not count: they read as a torn start too easily.
  void Follows() {
    for (uint64_t p = r.n; p-- > 0;) {
      const uint64_t whole = (mark[p] & kStart) != 0 ? 0 : r.Whole(p);
      if (whole == 0) continue;
      const uint64_t next = p + whole;
      if (next == r.n) {
        mark[p] |= kRuns | kRunsToFew;
      } else if ((mark[next] & kStart) == 0) {
        if ((mark[next] & kRuns) != 0 || r.TornWithHead(next)) mark[p] |= kRuns;
        if ((mark[next] & kRunsToFew) != 0 || r.Torn(next)) mark[p] |= kRunsToFew;
      }
    }
    runs = end == r.n || r.Torn(end) ? kRuns : kRunsToFew;
  }

  // Whether the damaged record at `p` agrees with its kind but for one byte of its payload: a
  // zero byte inside a text, or a text's zero byte overwritten.
  bool OneByteOff(uint64_t p) const {
    const HeadInfo h = ReadHead(r.b + p, r.n - p);
    const uint64_t length = h.size - h.header;
    if (length > kOneByteOffMost) return false;
    unsigned char payload[kOneByteOffMost];
    memcpy(payload, r.b + p + h.header, static_cast<size_t>(length));
    for (uint64_t i = 0; i < length; ++i) {
      const unsigned char was = payload[i];
      payload[i] = was == 0 ? 1 : 0;
      const bool agrees = FieldsAgree(h.fields, payload, length, length);
      payload[i] = was;
      if (agrees) return true;
    }
    return false;
  }

  // Whether the length at `p`, read as a reader that trusts it reads it, claims bytes past
  // the end of the log (or the header itself is cut short).
  bool PastEnd(uint64_t p) const {
    const uint64_t avail = r.n - p;
    if (avail < kShortHeader) return true;
    if (r.b[p + 5] != kLogTailLongForm) return kShortHeader + r.b[p + 5] > avail;
    return avail < kLongHeader || kLongHeader + LoadLE32(r.b + p + 6) > avail;
  }

  // Whether the lengths from `p`, read as a reader that trusts them reads them, reach the end
  // of the log exactly.
  bool LengthsReachEnd(uint64_t p) const {
    while (p < r.n && !PastEnd(p))
      p += r.b[p + 5] != kLogTailLongForm ? kShortHeader + r.b[p + 5] : kLongHeader + LoadLE32(r.b + p + 6);
    return p == r.n;
  }

  // Where the fields of the record at `p` end, read by its kind alone (texts up to their zero
  // byte) after a header of `header` bytes, whatever its length says; 0 when they run past
  // the end of the log or no kind has its type.
  uint64_t FieldsEnd(uint64_t p, uint64_t header) const {
    const char* fields = r.n - p < header ? nullptr : Fields(r.b[p + 4]);
    if (fields == nullptr) return 0;
    uint64_t at = p + header;
    for (const char* f = fields; *f != '\0'; ++f) {
      if (at > r.n) return 0;
      if (*f == 't') {
        const void* zero = memchr(r.b + at, 0, r.n - at);
        if (zero == nullptr) return 0;
        at = static_cast<uint64_t>(static_cast<const unsigned char*>(zero) - r.b) + 1;
      } else {
        at += static_cast<uint64_t>(*f - '0');
      }
    }
    return at <= r.n ? at : 0;
  }

  enum class Other { kNone, kEndsLog, kRecordsFollow };

  // Whether the record at `p` reads as a whole record whose length is a damaged byte: read
  // with the short header (any length byte, 255 too, may be the damaged one) or with the long
  // one (one of its four length bytes off), its fields end where whole records run to the end
  // of the log (or to a torn append), or right at the end.
  Other OtherReading(uint64_t p) const {
    if (r.n - p < kShortHeader) return Other::kNone;
    Other other = Other::kNone;
    for (uint64_t header : {kShortHeader, kLongHeader}) {
      if (header == kLongHeader && r.b[p + 5] != kLogTailLongForm) break;
      const uint64_t ends = FieldsEnd(p, header);
      if (ends == 0) continue;
      const uint64_t length = ends - p - header;
      if (header == kShortHeader ? length >= kLogTailLongForm : length < kLogTailLongForm || length > UINT32_MAX)
        continue;
      if (header == kLongHeader) {
        const uint64_t said = LoadLE32(r.b + p + 6);
        unsigned differ = 0;
        for (unsigned i = 0; i < 4; ++i) differ += ((length >> (8 * i)) & 0xFF) != ((said >> (8 * i)) & 0xFF);
        if (differ > 1) continue;
      }
      if (ends != r.n && (mark[ends] & runs) != 0) return Other::kRecordsFollow;
      if (ends == r.n) other = Other::kEndsLog;
    }
    return other;
  }

  // Whether the end of the log, or a torn append, follows `next` by whole records (as the
  // other readings that count have it).
  bool Leads(uint64_t next) const {
    return next == r.n || (mark[next] & runs) != 0 || (runs == kRuns ? r.TornWithHead(next) : r.Torn(next));
  }

  // Whether a whole record with a payload that leads to the end of the log (or to a torn
  // append) lies in the bytes the walk would cut, or runs into them from one of the walk's
  // last records: the walk may have left the step there.
  bool Covered() const {
    uint64_t count = 0, from = 0, i = 0;
    for (uint64_t p = 0; p < end; p += ReadHead(r.b + p, r.n - p).size) ++count;
    // From the walk's eighth last record on.
    for (; from < end && i + kBackUp < count; ++i) from += ReadHead(r.b + from, r.n - from).size;
    for (uint64_t p = from; p < r.n; ++p) {
      if ((mark[p] & kStart) != 0) continue;
      const uint64_t whole = r.Whole(p);
      if (whole <= kShortHeader || p + whole <= end) continue;
      const uint64_t next = p + whole;
      if (Leads(next)) return true;
    }
    return false;
  }

  // Whether the bytes the walk would cut hold a torn start followed by a whole record with a
  // payload that leads to the end of the log or to a torn append: a record appended behind
  // another writer's torn one, by a writer that did not look again. The torn start is the
  // tail's, or a damaged record's of the walk (the walk left the step there).
  bool BehindTear() const {
    // The walk is settled at the end of its last whole record with a payload.
    uint64_t settled = 0;
    for (uint64_t p = 0; p < end; p += ReadHead(r.b + p, r.n - p).size) {
      const uint64_t size = ReadHead(r.b + p, r.n - p).size;
      if ((mark[p] & kDamaged) == 0 && size > kShortHeader) settled = p + size;
    }
    uint64_t record = settled;  // the walk's record that holds `p`
    // A tail whose bytes agree with its kind is one torn append, whatever else they read as.
    const uint64_t last = r.Torn(end) ? end + 1 : r.n;
    for (uint64_t p = settled + 1; p < last; ++p) {
      if ((mark[p] & kStart) != 0) record = p;
      const uint64_t whole = r.Whole(p);
      if (whole <= kShortHeader || p + whole <= end || (mark[p] & kStart) != 0) continue;
      const uint64_t next = p + whole;
      if (!Leads(next)) continue;
      const uint64_t torn = p > end ? end : record;
      // A torn start shorter than a header shows no kind or length to tell it from the tail's.
      if (torn == end && p - end < kShortHeader) continue;
      if ((torn == end || (mark[torn] & kDamaged) != 0) && r.AgreesUpTo(torn, p)) return true;
    }
    return false;
  }

  const Records& r;
  std::unique_ptr<unsigned char[]> mark;  // per byte: kStart, kDamaged and the kRuns marks
  uint64_t end = 0;                       // where the walk ends
  unsigned char runs = kRuns;             // the marks of the other readings that count
};

// Follows the best reading from the record boundary `from` (an offset in the file) and fills
// in where the log ends and what damage it keeps. Where the walk of record lengths is trusted,
// the log ends where that walk ends.
bool Judge(int fd, uint64_t size, uint64_t from, LogTailCheck& check) {
  const size_t n = static_cast<size_t>(size - from);
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[n]);
  if (!bytes || !ReadAll(fd, bytes.get(), n, from)) return false;
  const Records records(bytes.get(), n);
  LengthWalk walk(records);
  uint64_t keep = 0, buriedAt = 0;
  if (!walk.Trusted(keep, buriedAt)) {
    Parse parse(records);
    return parse.Follow(from, check);
  }
  // The damage kept is told as the best reading of the bytes kept takes it.
  const Records kept(bytes.get(), keep);
  Parse parse(kept);
  if (!parse.Follow(from, check)) return false;
  check.end = from + keep;
  check.buriedAt = buriedAt < keep ? from + buriedAt : 0;
  return true;
}
}  // namespace

LogTailCheck CheckLogTail(int fd, uint64_t longest, uint64_t known) {
  LogTailCheck check{LogTail::kForeign, 0, 0, 0, 0, 0, 0};
  struct stat st;
  unsigned char header[CLogHeader::kSize];
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return check;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  check.end = size;
  if (size >= longest) {
    check.tail = LogTail::kForeign;
  } else if (size < CLogHeader::kSize) {
    check.tail = LogTail::kShort;
  } else if (pread(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header)) &&
             memcmp(header, CLogHeader::mConstData, sizeof(CLogHeader::mConstData)) == 0) {
    // The platform code is not checked: a device of unknown platform writes 0 there.
    if (known < CLogHeader::kSize || known > size) known = CLogHeader::kSize;
    const int64_t from = WalkRecords(fd, size, known);
    if (from < 0 || (static_cast<uint64_t>(from) < size && !Judge(fd, size, static_cast<uint64_t>(from), check)))
      check.tail = LogTail::kUncut;
    else if (check.end == size)
      check.tail = LogTail::kWhole;
    else
      check.tail = ftruncate(fd, static_cast<off_t>(check.end)) == 0 ? LogTail::kCut : LogTail::kUncut;
    if (check.tail == LogTail::kUncut) check.end = size;
  }
  return check;
}

LogTailCheck RepairLogTail(const char* path, uint64_t longest) {
  const int fd = pxos::OpenWritable(path, O_RDWR);
  if (fd < 0) return LogTailCheck{LogTail::kForeign, 0, 0, 0, 0, 0, 0};
  LockExclusive(fd);  // a live writer's record is finished first; a hung one is waited for a while
  const LogTailCheck check = CheckLogTail(fd, longest, CLogHeader::kSize);
  pxos::Close(fd);
  return check;
}

}  // namespace SparvoInternal
