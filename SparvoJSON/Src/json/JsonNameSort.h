// The sort of a read object's members by name (internal to the library): entries with name keys
// in reading order go into the room of their map, in name order, of equal names the last read.
#pragma once
#include <SparvoJSON/JsonValue.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OZM {
namespace namesort {

typedef Value::ObjectValues::value_type Entry;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
typedef uint64_t __attribute__((may_alias, aligned(1))) UnalignedWord;

// Eight bytes from a name, some of them possibly past its end (and past its heap block) but in
// its page: hidden from the address and thread checkers, which would take it for a fault.
__attribute__((no_sanitize_address, no_sanitize_thread)) inline uint64_t LoadWord(const char* p) {
  return *reinterpret_cast<const UnalignedWord*>(p);
}
#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// A name's first eight bytes as they lie in memory, the first the lowest. Past its end they may
// be anything, or zeros where the word would leave the name's page.
inline uint64_t RawWord(const char* name) {
  if ((reinterpret_cast<uintptr_t>(name) & 4095) <= 4096 - 8) return LoadWord(name);
  uint64_t word = 0;
  for (int i = 0; i < 8 && name[i] != '\0'; ++i) word |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
  return word;
}
#endif

// A name's first eight bytes as a number that orders like strcmp, zeros past its end.
inline uint64_t Prefix(const char* name) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if ((reinterpret_cast<uintptr_t>(name) & 4095) <= 4096 - 8) {
    uint64_t word = LoadWord(name);
    // The lowest flagged byte is the name's terminating NUL; the bytes from there on go.
    uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    if (zeros != 0) word &= (zeros & (0 - zeros)) - 1;
    return __builtin_bswap64(word);
  }
#endif
  uint64_t prefix = 0;
  int i = 0;
  for (; i < 8 && name[i] != '\0'; ++i) prefix = prefix << 8 | static_cast<unsigned char>(name[i]);
  return i == 0 ? 0 : prefix << (8 * (8 - i));
}

// A name's nine bytes from `name` on, all below 0x80, as a number of seven bits a byte that
// orders like strcmp, zeros past its end: `prefix` is Prefix(name). False for a byte of 0x80
// or above, which seven bits cannot hold.
inline bool Packed(const char* name, uint64_t prefix, uint64_t& packed) {
  // The ninth byte lies in the name only if the eighth is not its end.
  const unsigned ninth = (prefix & 0xFF) != 0 ? static_cast<unsigned char>(name[8]) : 0;
  if (((prefix & 0x8080808080808080u) | (ninth & 0x80)) != 0) return false;
  // The seven bits of each byte closed up: by pairs, fours, then all eight.
  uint64_t x = ((prefix >> 1) & 0x3F803F803F803F80u) | (prefix & 0x007F007F007F007Fu);
  x = ((x >> 2) & 0x0FFFC0000FFFC000u) | (x & 0x00003FFF00003FFFu);
  x = ((x >> 4) & 0x00FFFFFFF0000000u) | (x & 0x000000000FFFFFFFu);
  packed = x << 7 | ninth;
  return true;
}

// Packed()'s number back to Prefix(name): the first eight bytes, a byte each.
inline uint64_t Unpacked(uint64_t packed) {
  uint64_t x = packed >> 7;
  x = ((x << 4) & 0x0FFFFFFF00000000u) | (x & 0x000000000FFFFFFFu);
  x = ((x << 2) & 0x3FFF00003FFF0000u) | (x & 0x00003FFF00003FFFu);
  return ((x << 1) & 0x7F007F007F007F00u) | (x & 0x007F007F007F007Fu);
}

// Ranges this small are sorted by insertion.
const uint32_t kFewEntries = 24;

// A stable insertion sort of `count` items.
template <typename Item, typename Less>
void InsertionSort(Item* items, uint32_t count, Less less) {
  for (uint32_t i = 1; i < count; ++i) {
    Item item = items[i];
    uint32_t at = i;
    for (; at > 0 && less(item, items[at - 1]); --at) items[at] = items[at - 1];
    items[at] = item;
  }
}

// A few entries: an insertion sort by the names' first eight bytes, then their rest. `order`
// points at the entries; it is left with those kept, in name order, of each run of equal names
// the last. The others are handed to `drop`. Returns the count kept.
template <typename Drop>
uint32_t SortFew(Entry** order, uint32_t count, Drop drop) {
  struct Keyed {
    uint64_t prefix;
    Entry* entry;
  } keyed[kFewEntries];
  auto less = [](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return (a.prefix & 0xFF) != 0 && strcmp(a.entry->first.c_str() + 8, b.entry->first.c_str() + 8) < 0;
  };
  for (uint32_t i = 0; i < count; ++i) keyed[i] = Keyed{Prefix(order[i]->first.c_str()), order[i]};
  InsertionSort(keyed, count, less);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i + 1 < count && !less(keyed[i], keyed[i + 1])) {
      drop(keyed[i].entry);
    } else {
      order[kept++] = keyed[i].entry;
    }
  }
  return kept;
}

// A sort record: eight bytes of a name (or nine of seven bits) and its entry's place in the list
// being sorted. Three words, so that two lists of them fit in the room the sorted entries go to.
struct Record {
  uint32_t words[3];
  uint64_t prefix() const {
    uint64_t prefix;
    memcpy(&prefix, words, sizeof prefix);
    return prefix;
  }
  uint32_t index() const { return words[2]; }
  void set(uint64_t prefix, uint32_t index) {
    memcpy(words, &prefix, sizeof prefix);
    words[2] = index;
  }
  void setPrefix(uint64_t prefix) { memcpy(words, &prefix, sizeof prefix); }
};
static_assert(2 * sizeof(Record) <= sizeof(Entry), "two record lists fit in the entries' room");

// Many entries, moved from where they were read into `room` (space for as many entries, apart
// from them), which holds the sort records until the entries take their places: no memory of
// its own. First by the names' first eight bytes, by a radix sort; then each run of names that
// share them by the rest. Stable, so that of a run of equal names the last read is the one
// kept; the others are handed to `drop`.
template <typename Drop>
class NameSort {
 public:
  NameSort(Entry* entries, uint32_t count, Entry* room, Drop& drop)
      : mEntries(entries),
        mCount(count),
        mRoom(room),
        mFirst(reinterpret_cast<Record*>(room)),
        mSecond(reinterpret_cast<Record*>(room) + count),
        mDrop(drop) {}

  // Returns the count kept, at the start of the room.
  uint32_t sort() {
    uint64_t differ = 0;
    mSkip = CommonStart();
    // Long lists take nine bytes of seven bits into their records where the names allow, as
    // names that share eight bytes are common there, and each such pair costs reads of both
    // names in no order. Their lowest digit is counted on the way (see byDigits()). Each failed
    // attempt drops the start or the ninth byte: keys() of no start and eight bytes never fails.
    uint32_t* wide = mCount > kSplitMost ? static_cast<uint32_t*>(malloc(sizeof(uint32_t) * kWideCounts)) : nullptr;
    bool packed = wide != nullptr;
    for (;;) {
      differ = 0;
      if (packed) memset(wide, 0, sizeof(uint32_t) << kWide);
      Made made = packed ? keys<true>(mSkip, differ, wide, 0) : keys<false>(mSkip, differ, nullptr, 0);
      if (made == kWideByte) {
        // The records made so far go back to eight bytes, and the rest are made so; their
        // lowest digit is counted afresh by the pass by digits.
        packed = false;
        differ = 0;  // the bits of the packed records mean nothing now
        for (uint32_t i = 0; i < mMade; ++i) {
          mFirst[i].setPrefix(Unpacked(mFirst[i].prefix()));
          differ |= mFirst[i].prefix() ^ mFirst[0].prefix();
        }
        made = keys<false>(mSkip, differ, nullptr, mMade);
      }
      if (made == kMade) break;
      mSkip = 0;  // a name lacks the start
    }
    if (packed) {
      mKeyBytes = 9;
      mLastByte = 0x7F;
    }
    Record* records = mFirst;
    if (mCount <= kSplitMost && VaryingBytes(differ) > kFewBytes) {
      // The first split is at the highest byte in which any two differ.
      split(mFirst, mSecond, mCount, (63 - __builtin_clzll(differ)) & ~7);
    } else {
      records = byDigits(differ, wide, packed);
    }
    sortRuns(records);
    free(wide);  // after the runs: it may hold where they are
    return moveKept(records);
  }

 private:
  // Up to this many entries, the records are split by their highest differing byte, each range
  // again, until it is small: after a split or two a range fits in the cache. Larger lists take
  // a pass over all records per digit, which streams through memory instead.
  static const uint32_t kSplitMost = 32768;
  // Names that differ in this few of their first eight bytes take fewer passes by bytes (a
  // pass a byte) than by splits (two passes a level).
  static const int kFewBytes = 4;
  // Lists longer than this leave out a start of fewer than eight bytes that all names share.
  // Below, the runs it would shorten are too few to pay for the further byte in the records.
  static const uint32_t kLongList = 131072;
  // Lists longer than this move their entries into place in reading order (see moveKept()).
  static const uint32_t kScatterLeast = kSplitMost;
  // The most pairs of byte values a split takes at once.
  static const unsigned kMostPairs = 512;
  // The longest start left out.
  static const size_t kMostSkipped = 64;

  static int VaryingBytes(uint64_t differ) {
    int count = 0;
    for (; differ != 0; differ >>= 8) count += (differ & 0xFF) != 0;
    return count;
  }
  const char* entryName(uint32_t i) const { return mEntries[i].first.c_str(); }

  // How many leading bytes all names seem to share, judged from a few of them, when leaving
  // them out of the records pays: names such as "item_12" and "item_7" are then told apart by
  // what follows "item_" rather than in the pass over runs, which reads the names in no order.
  // It pays when the names share eight bytes or more, or the list is so long that names sharing
  // their first eight bytes are common. Not past a NUL.
  size_t CommonStart() const {
    const char* first = entryName(0);
    size_t same = 0;
    while (same < kMostSkipped && first[same] != '\0') ++same;
    for (uint32_t k = 1; k < 16 && same != 0; ++k) {
      const char* name = entryName(static_cast<uint32_t>(uint64_t(mCount) * k / 16));
      size_t at = 0;
      while (at < same && name[at] == first[at]) ++at;
      same = at;
    }
    return same < 8 && mCount <= kLongList ? 0 : same;
  }

  // Whether `name` begins with the `skip` bytes of mStart (none of them NUL). A word of the
  // name is read only once the one before matched, so never past its end.
  bool sharesStart(const char* name, size_t skip) const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // A shorter start needs one word as it lies: a name that ends within it differs there by
    // its NUL, which no byte of the start is, so what lies past its end does not count.
    if (skip < 8) return ((RawWord(name) ^ mStartRaw) & mStartMask) == 0;
#endif
    size_t at = 0;
    for (; at + 8 <= skip; at += 8) {
      if (Prefix(name + at) != mStart[at / 8]) return false;
    }
    if (at == skip) return true;
    uint64_t mask = ~uint64_t(0) << (64 - 8 * (skip - at));
    return ((Prefix(name + at) ^ mStart[at / 8]) & mask) == 0;
  }

  // How keys() ended: records made; a name lacks the start (the records are unusable); a name
  // has a byte seven bits cannot hold (the records before it, mMade, are made).
  enum Made { kMade, kNoStart, kWideByte };

  // The records of the entries from `from` on: the eight bytes of each name from `skip` on, or
  // nine bytes of seven bits if `kPacked`. `differ` gets the bits in which any record differs
  // from the first entry's. With `kPacked`, their lowest digits of kWide bits are counted into
  // `counts`. The byte ranges are those of the records from `from` on: only lists made whole by
  // one call are split by them.
  template <bool kPacked>
  Made keys(size_t skip, uint64_t& differ, uint32_t* counts, uint32_t from) {
    for (size_t at = 0; at < skip; at += 8) mStart[at / 8] = Prefix(entryName(0) + at);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (skip < 8) {
      mStartMask = (uint64_t(1) << (8 * skip)) - 1;
      mStartRaw = RawWord(entryName(0)) & mStartMask;
    }
#endif
    uint64_t first = Prefix(entryName(0) + skip);
    mMade = 0;
    if (kPacked && !Packed(entryName(0) + skip, first, first)) return kWideByte;
#if defined(__SSE2__)
    __m128i low = _mm_set1_epi8(-1);
    __m128i high = _mm_setzero_si128();
#endif
    // In locals: the stores to records and counts, words, could otherwise be taken to change
    // the members.
    const Entry* const entries = mEntries;
    Record* const records = mFirst;
    const uint32_t count = mCount;
    uint64_t differs = 0;
    for (uint32_t i = from; i < count; ++i) {
      const char* name = entries[i].first.c_str();
      // Only then does the name reach past the skipped bytes.
      if (skip != 0 && !sharesStart(name, skip)) return kNoStart;
      uint64_t prefix = Prefix(name + skip);
      if (kPacked) {
        // Long lists take the pass by digits, which needs no byte ranges.
        if (!Packed(name + skip, prefix, prefix)) {
          mMade = i;
          differ |= differs;
          return kWideByte;
        }
        ++counts[prefix & kWideMask];
      }
      records[i].set(prefix, i);
      differs |= prefix ^ first;
      if (kPacked) continue;
#if defined(__SSE2__)
      __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&prefix));
      low = _mm_min_epu8(low, bytes);
      high = _mm_max_epu8(high, bytes);
#else
      for (int b = 0; b < 8; ++b) {
        uint8_t byte = static_cast<uint8_t>(prefix >> (8 * b));
        mLow[b] = i == from ? byte : std::min(mLow[b], byte);
        mHigh[b] = i == from ? byte : std::max(mHigh[b], byte);
      }
#endif
    }
    differ |= differs;
#if defined(__SSE2__)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(mLow), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(mHigh), high);
#endif
    return kMade;
  }

  // A record whose entry another equal name replaces.
  static const uint32_t kDropped = UINT32_MAX;
  // Entries and names fetched this many records ahead of their use.
  static const uint32_t kAhead = 16;

  const char* name(const Record& r) const { return mEntries[r.index()].first.c_str(); }
  // Whether a record's name ends within its bytes.
  bool ends(uint64_t prefix) const { return (prefix & mLastByte) == 0; }

  // How a's name orders against b's, as strcmp; the bytes before `offset` are the same in both.
  int compare(const Record& a, const Record& b, size_t offset) const {
    uint64_t pa = a.prefix(), pb = b.prefix();
    if (pa != pb) return pa < pb ? -1 : 1;
    if (ends(pa)) return 0;
    offset += mKeyBytes;
    const char* x = name(a) + offset;
    const char* y = name(b) + offset;
    pa = Prefix(x);
    pb = Prefix(y);
    if (pa != pb) return pa < pb ? -1 : 1;
    return (pa & 0xFF) == 0 ? 0 : strcmp(x + 8, y + 8);
  }

  // The `count` records in `from` (with room for as many in `spare`) in the order of their
  // eight bytes, stably, each at its final place in the first list. They agree in the bytes
  // above the one at `shift`; a split takes a byte, so they nest at most eight deep.
  void split(Record* from, Record* spare, uint32_t count, int shift) {
    if (count <= kFewEntries) {
      InsertionSort(from, count, [](const Record& a, const Record& b) { return a.prefix() < b.prefix(); });
      return place(from, count);
    }
    // A split takes the byte at `shift`, and the byte below with it when the values the two
    // take in all records make few pairs (digits, say): a level less.
    uint32_t ends[kMostPairs];
    unsigned low, high;
    int taken;
    for (;; shift -= taken) {
      if (shift < 0) return place(from, count);  // all eight bytes agree: a run
      const unsigned pairs = shift >= 8 ? Span(shift) * Span(shift - 8) : kMostPairs + 1;
      const bool pair = pairs <= kMostPairs;
      taken = pair ? 16 : 8;
      memset(ends, 0, sizeof(uint32_t) * (pair ? pairs : Span(shift)));
      low = kMostPairs;
      high = 0;
      for (uint32_t i = 0; i < count; ++i) {
        unsigned digit = pair ? Pair(from[i].prefix(), shift) : Single(from[i].prefix(), shift);
        ++ends[digit];
        low = std::min(low, digit);
        high = std::max(high, digit);
      }
      if (low != high) break;
    }
    uint32_t start = 0;
    for (unsigned v = low; v <= high; ++v) {
      uint32_t n = ends[v];
      ends[v] = start;
      start += n;
    }
    if (taken == 16) {
      for (uint32_t i = 0; i < count; ++i) spare[ends[Pair(from[i].prefix(), shift)]++] = from[i];
    } else {
      for (uint32_t i = 0; i < count; ++i) spare[ends[Single(from[i].prefix(), shift)]++] = from[i];
    }
    start = 0;
    for (unsigned v = low; v <= high; ++v) {
      if (ends[v] != start) split(spare + start, from + start, ends[v] - start, shift - taken);
      start = ends[v];
    }
  }

  // The number of values from the least to the greatest the byte at `shift` takes.
  unsigned Span(int shift) const { return 1u + mHigh[shift / 8] - mLow[shift / 8]; }
  // The byte at `shift` less its least value.
  unsigned Single(uint64_t prefix, int shift) const {
    return (static_cast<unsigned>(prefix >> shift) & 0xFF) - mLow[shift / 8];
  }
  // The bytes at `shift` and `shift` - 8 as one digit, in the same order.
  unsigned Pair(uint64_t prefix, int shift) const {
    return Single(prefix, shift) * Span(shift - 8) + Single(prefix, shift - 8);
  }

  // A range settled by the splits goes to its place in the first list.
  void place(const Record* records, uint32_t count) {
    if (records >= mSecond) memcpy(mFirst + (records - mSecond), records, sizeof(Record) * count);
  }

  // The least significant digit first, a pass over all records per digit. A digit begins at
  // the lowest bit in which records differ that the digits below leave out, so that bits all
  // records share take no pass. Long lists take digits of up to 12 bits: where the records
  // differ in 60 of their 63 bits, five passes rather than six. Each pass counts the digit of
  // the next as it goes, where the records are read anyway, so two tables do; those of long lists,
  // `wide` (32 KiB), come from the heap. `counted`: `wide` holds the counts of the lowest
  // kWide bits already. Returns the list that holds the records.
  Record* byDigits(uint64_t differ, uint32_t* wide, bool counted) {
    if (wide != nullptr) return passes(differ, kWide, wide, counted);
    return passes(differ, 8, mCounts, false);
  }
  static const int kWide = 12;
  static const uint64_t kWideMask = (uint64_t(1) << kWide) - 1;
  static const size_t kWideCounts = size_t(2) << kWide;

  // Where each digit of `bits` begins, lowest first, into `shifts` if given: each at the lowest
  // bit of `differ` the ones before leave out. Returns their count.
  static int Digits(uint64_t differ, int bits, int* shifts) {
    int count = 0;
    while (differ != 0) {
      const int shift = __builtin_ctzll(differ);
      if (shifts != nullptr) shifts[count] = shift;
      ++count;
      differ = shift + bits >= 64 ? 0 : differ >> (shift + bits) << (shift + bits);
    }
    return count;
  }

  // byDigits() with digits of 8 to `most` bits: as few passes as digits of `most` bits take,
  // each digit as narrow as that allows, as a smaller table is cleared and summed sooner.
  // `counts` has room for two tables of 2^`most`, the first holding the counts of the lowest
  // `most` bits if `counted`. The last pass leaves in the table it does not count into where a
  // record follows an equal one (see sortRuns()).
  Record* passes(uint64_t differ, int most, uint32_t* counts, bool counted) {
    const int fewest = Digits(differ, most, nullptr);
    int bits = 8;
    while (bits < most && Digits(differ, bits, nullptr) > fewest) ++bits;
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    const size_t table = size_t(1) << bits;
    int shifts[64];
    const int varying = Digits(differ, bits, shifts);
    Record* keyed = mFirst;
    Record* spare = mSecond;
    if (varying == 0) return keyed;
    const uint32_t count = mCount;
    uint32_t* bucket = counts;
    uint32_t* next = counts + table;
    if (counted && shifts[0] == 0) {
      // The counts of the lowest `most` bits, folded into those of the lowest `bits`.
      for (size_t v = table; v < (size_t(1) << most); ++v) bucket[v & mask] += bucket[v];
    } else {
      memset(bucket, 0, sizeof(uint32_t) * table);
      for (uint32_t i = 0; i < count; ++i) ++bucket[(keyed[i].prefix() >> shifts[0]) & mask];
    }
    for (int k = 0; k < varying; ++k) {
      const int shift = shifts[k];
      uint32_t start = 0;
      for (size_t v = 0; v < table; ++v) {
        uint32_t n = bucket[v];
        bucket[v] = start;
        start += n;
      }
      // The record is read once, before its count moves: both are words that may alias.
      if (k + 1 < varying) {
        const int nextShift = shifts[k + 1];
        memset(next, 0, sizeof(uint32_t) * table);
        for (uint32_t i = 0; i < count; ++i) {
          const Record record = keyed[i];
          const uint64_t prefix = record.prefix();
          ++next[(prefix >> nextShift) & mask];
          spare[bucket[(prefix >> shift) & mask]++] = record;
        }
      } else {
        // The last pass: a record equal to the one before it in the final order follows it
        // in its digit's range, placed just before, so the runs are found without a pass of
        // their own. The record there may also be one an earlier pass left, if the range has
        // not reached it: sortRuns() tells them apart. A first pass that is also the last
        // notes nothing, as the list it fills holds nothing yet; and once the runs outnumber
        // the room in `next`, they are many and a pass finds them after all.
        uint32_t followers = 0;
        uint32_t i = 0;
        for (; k > 0 && i < count && followers <= table; ++i) {
          const Record record = keyed[i];
          const uint64_t prefix = record.prefix();
          const uint32_t at = bucket[(prefix >> shift) & mask]++;
          spare[at] = record;
          if (at != 0 && spare[at - 1].prefix() == prefix) {
            if (followers < table) next[followers] = at;
            ++followers;
          }
        }
        for (; i < count; ++i) {
          const Record record = keyed[i];
          spare[bucket[(record.prefix() >> shift) & mask]++] = record;
        }
        if (k > 0 && followers <= table) {
          mFollowers = next;
          mFollowerCount = followers;
        }
      }
      std::swap(keyed, spare);
      std::swap(bucket, next);
    }
    return keyed;
  }

  // The runs of records with equal bytes, in reading order, sorted by the rest of their names:
  // stably, a short run by insertion, a long one (many names with a common start) in n log n.
  // Of equal names the last read stays. The runs are found in the records, or, when the last
  // pass by digits noted them and they were few, where it noted them.
  void sortRuns(Record* records) {
    if (mFollowers != nullptr) return sortNotedRuns(records);
    // A record whose eight bytes it shares with a neighbour and whose name goes on: its entry
    // and name are fetched early, as they lie anywhere in memory.
    auto inRun = [&](uint32_t j) {
      uint64_t prefix = records[j].prefix();
      return !ends(prefix) &&
             ((j > 0 && records[j - 1].prefix() == prefix) || (j + 1 < mCount && records[j + 1].prefix() == prefix));
    };
    uint32_t entriesWarm = 0;
    uint32_t namesWarm = 0;
    for (uint32_t i = 0; i < mCount;) {
      uint64_t prefix = records[i].prefix();
      uint32_t end = i + 1;
      while (end < mCount && records[end].prefix() == prefix) ++end;
      uint32_t count = end - i;
      if (count > 1 && !ends(prefix)) {
        // Only records from this run on: those before it may be dropped.
        entriesWarm = std::max(entriesWarm, i);
        namesWarm = std::max(namesWarm, i);
        for (uint32_t upTo = std::min(end + 2 * kAhead, mCount); entriesWarm < upTo; ++entriesWarm) {
          if (inRun(entriesWarm)) __builtin_prefetch(mEntries + records[entriesWarm].index());
        }
        for (uint32_t upTo = std::min(end + kAhead, mCount); namesWarm < upTo; ++namesWarm) {
          if (inRun(namesWarm)) __builtin_prefetch(name(records[namesWarm]) + mSkip + mKeyBytes);
        }
      }
      if (count > 1) sortRun(records + i, count);
      i = end;
    }
  }

  // sortRuns() from the places of the records that follow an equal one. A place where the
  // record is not equal to the one before was noted from a record an earlier pass left.
  void sortNotedRuns(Record* records) {
    uint32_t* at = mFollowers;
    const uint32_t count = mFollowerCount;
    std::sort(at, at + count);
    auto warm = [&](uint32_t k, bool names) {
      for (uint32_t j = at[k] - 1; j <= at[k]; ++j) {
        if (names) {
          __builtin_prefetch(name(records[j]) + mSkip + mKeyBytes);
        } else {
          __builtin_prefetch(mEntries + records[j].index());
        }
      }
    };
    uint32_t entriesWarm = 0;
    uint32_t namesWarm = 0;
    for (uint32_t k = 0; k < count; ++k) {
      // Only places from this one on: the runs before may have dropped records.
      entriesWarm = std::max(entriesWarm, k);
      namesWarm = std::max(namesWarm, k);
      for (; entriesWarm < std::min(k + 2 * kAhead, count); ++entriesWarm) warm(entriesWarm, false);
      for (; namesWarm < std::min(k + kAhead, count); ++namesWarm) warm(namesWarm, true);
      const uint32_t first = at[k] - 1;
      const uint64_t prefix = records[first].prefix();
      if (records[at[k]].prefix() != prefix) continue;
      uint32_t end = at[k] + 1;
      while (k + 1 < count && at[k + 1] == end && records[end].prefix() == prefix) {
        ++end;
        ++k;
      }
      sortRun(records + first, end - first);
    }
  }

  // A run of `count` records with equal bytes. Names that end within them are all equal.
  void sortRun(Record* run, uint32_t count) {
    if (ends(run[0].prefix())) {
      for (uint32_t j = 0; j + 1 < count; ++j) dropRecord(run[j]);
      return;
    }
    auto less = [&](const Record& a, const Record& b) { return compare(a, b, mSkip) < 0; };
    if (count > kFewEntries) {
      std::stable_sort(run, run + count, less);
    } else {
      InsertionSort(run, count, less);
    }
    for (uint32_t j = 0; j + 1 < count; ++j) {
      if (compare(run[j], run[j + 1], mSkip) == 0) dropRecord(run[j]);
    }
  }

  void dropRecord(Record& r) {
    mDrop(mEntries + r.index());
    r.words[2] = kDropped;
    ++mDropped;
  }

  // The kept entries into the room, in the order of their records in `records` (one of the two
  // lists). A long list's entries are placed in reading order, by where their records are,
  // noted first. Otherwise entries are read in no order, a few records ahead fetched early, and
  // placed in turn: entry i covers the bytes of records 2i and 2i + 1 of the first list, and of
  // records 2i - count and 2i - count + 1 of the second; filled from the last in the first case,
  // from the first in the second, no record is covered before it is read.
  uint32_t moveKept(Record* records) {
    uint32_t kept = mCount;
    if (mDropped != 0) {
      kept = 0;
      for (uint32_t i = 0; i < mCount; ++i) {
        if (records[i].index() != kDropped) records[kept++] = records[i];
      }
    }
    if (mCount > kScatterLeast) {
      // Entries in reading order, each to its place: the reads stream, and the writes, in no
      // order, overlap each other where reads in no order would each wait on memory.
      uint32_t* rank = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * mCount));
      if (rank != nullptr) {
        if (kept != mCount) memset(rank, 0xFF, sizeof(uint32_t) * mCount);  // kDropped
        for (uint32_t j = 0; j < kept; ++j) rank[records[j].index()] = j;
        for (uint32_t i = 0; i < mCount; ++i) {
          if (rank[i] != kDropped) memcpy(static_cast<void*>(mRoom + rank[i]), mEntries + i, sizeof(Entry));
        }
        free(rank);
        return kept;
      }
    }
    if (records == mFirst) {
      for (uint32_t i = kept; i-- > 0;) {
        if (i >= kAhead) __builtin_prefetch(mEntries + records[i - kAhead].index());
        memcpy(static_cast<void*>(mRoom + i), mEntries + records[i].index(), sizeof(Entry));
      }
    } else {
      for (uint32_t i = 0; i < kept; ++i) {
        if (i + kAhead < kept) __builtin_prefetch(mEntries + records[i + kAhead].index());
        memcpy(static_cast<void*>(mRoom + i), mEntries + records[i].index(), sizeof(Entry));
      }
    }
    return kept;
  }

  Entry* mEntries;
  uint32_t mCount;
  Entry* mRoom;
  Record* mFirst;
  Record* mSecond;
  Drop& mDrop;
  // The bytes all names begin with, left out of the records, and those bytes as words.
  size_t mSkip = 0;
  uint64_t mStart[kMostSkipped / 8];
  // A start of fewer than eight bytes as it lies in memory, and the bits it takes of a word.
  uint64_t mStartRaw = 0;
  uint64_t mStartMask = 0;
  // The records dropped.
  uint32_t mDropped = 0;
  // The records made when keys() met a byte seven bits cannot hold.
  uint32_t mMade = 0;
  // The bytes of a name a record holds (nine of seven bits each, or eight), and the bits of
  // its last byte.
  size_t mKeyBytes = 8;
  uint64_t mLastByte = 0xFF;
  // Where the last pass by digits placed a record after an equal one, and their count; null
  // when no such pass noted them (the split, a single pass) or they did not fit.
  uint32_t* mFollowers = nullptr;
  uint32_t mFollowerCount = 0;
  // The counts of the passes by bytes.
  uint32_t mCounts[2 << 8];
  // The least and the greatest value of each byte of the records (by shift / 8).
  uint8_t mLow[8];
  uint8_t mHigh[8];
};

}  // namespace namesort
}  // namespace OZM
