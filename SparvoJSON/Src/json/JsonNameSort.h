// The sort of a read object's members by name (internal to the library): entries with name keys
// in reading order go into the room of their map, in name order, of equal names the last read.
#pragma once
#include <SparvoJSON/JsonValue.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Ranges this small are sorted by insertion.
const uint32_t kFewEntries = 24;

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
  for (uint32_t i = 0; i < count; ++i) {
    Keyed k{Prefix(order[i]->first.c_str()), order[i]};
    uint32_t j = i;
    for (; j > 0 && less(k, keyed[j - 1]); --j) keyed[j] = keyed[j - 1];
    keyed[j] = k;
  }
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

// A sort record: eight bytes of a name and its entry's place in the list being sorted. Three
// words, so that two lists of them fit in the room the sorted entries go to.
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
// its own. Stable, so that of a run of equal names the last read is the one kept; the others
// are handed to `drop`.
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
    if (mCount <= kSplitMost) {
      for (uint32_t i = 0; i < mCount; ++i) mFirst[i].set(Prefix(mEntries[i].first.c_str()), i);
      split(mFirst, mSecond, mCount, 0, 0);
      return moveKept(mFirst);
    }
    return moveKept(byBytes());
  }

 private:
  // Up to this many entries, the records are split by their highest differing byte, each range
  // again, until it is small: after a split or two a range fits in the cache. Larger lists take
  // a pass over all records per byte, which streams through memory instead.
  static const uint32_t kSplitMost = 32768;
  // Splits nest at most this deep before a range is left to a comparison sort: bounds the stack
  // (a count table a level) for names built to share ever longer starts.
  static const int kDeepestSplit = 12;
  // A record whose entry another equal name replaces.
  static const uint32_t kDropped = UINT32_MAX;

  const char* name(const Record& r) const { return mEntries[r.index()].first.c_str(); }
  // How a's name orders against b's, as strcmp; the bytes before `offset` are the same in both.
  int compare(const Record& a, const Record& b, size_t offset) const {
    uint64_t pa = a.prefix(), pb = b.prefix();
    for (;;) {
      if (pa != pb) return pa < pb ? -1 : 1;
      if ((pa & 0xFF) == 0) return 0;
      offset += 8;
      const char* x = name(a) + offset;
      const char* y = name(b) + offset;
      pa = Prefix(x);
      pb = Prefix(y);
      if (pa == pb && (pa & 0xFF) != 0) return strcmp(x + 8, y + 8);
    }
  }

  // The `count` records in `from` (with room for as many in `spare`) sorted, each at its final
  // place in the first list, those of dropped entries marked.
  void split(Record* from, Record* spare, uint32_t count, size_t offset, int depth) {
    for (;;) {
      if (count <= kFewEntries) {
        insertion(from, count, offset);
        dropEqual(from, count, offset);
        return place(from, count);
      }
      uint64_t least = from[0].prefix();
      uint64_t most = least;
      for (uint32_t i = 1; i < count; ++i) {
        least = std::min(least, from[i].prefix());
        most = std::max(most, from[i].prefix());
      }
      if (least == most) {
        if ((least & 0xFF) == 0) {  // the names end here: all equal, in reading order
          for (uint32_t i = 0; i + 1 < count; ++i) dropRecord(from[i]);
          return place(from, count);
        }
        offset += 8;
        for (uint32_t i = 0; i < count; ++i) from[i].setPrefix(Prefix(name(from[i]) + offset));
        continue;
      }
      if (depth >= kDeepestSplit) {
        comparison(from, count, offset);
        dropEqual(from, count, offset);
        return place(from, count);
      }
      // The records agree above the highest byte in which the least and the most differ; only
      // the values that byte takes between them are walked (a few for names of digits, say).
      int shift = (63 - __builtin_clzll(least ^ most)) & ~7;
      unsigned low = static_cast<unsigned>(least >> shift) & 0xFF;
      unsigned high = static_cast<unsigned>(most >> shift) & 0xFF;
      uint32_t ends[256];
      std::fill(ends + low, ends + high + 1, 0u);
      for (uint32_t i = 0; i < count; ++i) ++ends[(from[i].prefix() >> shift) & 0xFF];
      uint32_t start = 0;
      for (unsigned v = low; v <= high; ++v) {
        uint32_t n = ends[v];
        ends[v] = start;
        start += n;
      }
      for (uint32_t i = 0; i < count; ++i) spare[ends[(from[i].prefix() >> shift) & 0xFF]++] = from[i];
      start = 0;
      for (unsigned v = low; v <= high; ++v) {
        if (ends[v] != start) split(spare + start, from + start, ends[v] - start, offset, depth + 1);
        start = ends[v];
      }
      return;
    }
  }

  void insertion(Record* records, uint32_t count, size_t offset) {
    for (uint32_t i = 1; i < count; ++i) {
      Record r = records[i];
      uint32_t at = i;
      for (; at > 0 && compare(r, records[at - 1], offset) < 0; --at) records[at] = records[at - 1];
      records[at] = r;
    }
  }

  void comparison(Record* records, uint32_t count, size_t offset) {
    std::stable_sort(records, records + count,
                     [&](const Record& a, const Record& b) { return compare(a, b, offset) < 0; });
  }

  void dropRecord(Record& r) {
    mDrop(mEntries + r.index());
    r.words[2] = kDropped;
  }

  // Of equal names in a sorted range, the last stays.
  void dropEqual(Record* records, uint32_t count, size_t offset) {
    for (uint32_t i = 0; i + 1 < count; ++i) {
      if (compare(records[i], records[i + 1], offset) == 0) dropRecord(records[i]);
    }
  }

  // A range settled by the splits goes to its place in the first list.
  void place(const Record* records, uint32_t count) {
    if (records >= mSecond) memcpy(mFirst + (records - mSecond), records, sizeof(Record) * count);
  }

  // The least significant byte first, a pass over all records per byte that the names do not
  // all share; then the runs of equal eight bytes by the rest of their names. Returns the list
  // that holds the records.
  Record* byBytes() {
    Record* keyed = mFirst;
    Record* spare = mSecond;
    uint32_t counts[8][256] = {};
    for (uint32_t i = 0; i < mCount; ++i) {
      uint64_t prefix = Prefix(mEntries[i].first.c_str());
      keyed[i].set(prefix, i);
      for (int b = 0; b < 8; ++b) ++counts[b][(prefix >> (8 * b)) & 0xFF];
    }
    for (int b = 0; b < 8; ++b) {
      uint32_t* bucket = counts[b];
      if (bucket[(keyed[0].prefix() >> (8 * b)) & 0xFF] == mCount) continue;  // one byte for all
      uint32_t start = 0;
      for (int v = 0; v < 256; ++v) {
        uint32_t n = bucket[v];
        bucket[v] = start;
        start += n;
      }
      for (uint32_t i = 0; i < mCount; ++i) spare[bucket[(keyed[i].prefix() >> (8 * b)) & 0xFF]++] = keyed[i];
      std::swap(keyed, spare);
    }
    // A record whose eight bytes it shares with a neighbour and whose name goes on: its entry
    // and name are fetched early, as they lie anywhere in memory.
    auto inRun = [&](uint32_t j) {
      uint64_t prefix = keyed[j].prefix();
      return (prefix & 0xFF) != 0 &&
             ((j > 0 && keyed[j - 1].prefix() == prefix) || (j + 1 < mCount && keyed[j + 1].prefix() == prefix));
    };
    uint32_t entriesWarm = 0;
    uint32_t namesWarm = 0;
    for (uint32_t i = 0; i < mCount;) {
      uint64_t prefix = keyed[i].prefix();
      uint32_t end = i + 1;
      while (end < mCount && keyed[end].prefix() == prefix) ++end;
      if (end - i > 1) {
        for (uint32_t upTo = std::min(end + 2 * kAhead, mCount); entriesWarm < upTo; ++entriesWarm) {
          if (inRun(entriesWarm)) __builtin_prefetch(mEntries + keyed[entriesWarm].index());
        }
        for (uint32_t upTo = std::min(end + kAhead, mCount); namesWarm < upTo; ++namesWarm) {
          if (inRun(namesWarm)) __builtin_prefetch(name(keyed[namesWarm]) + 8);
        }
        // Stable, and in n log n for a long run (many names with a common start).
        uint32_t count = end - i;
        if (count > kFewEntries) {
          comparison(keyed + i, count, 0);
        } else {
          insertion(keyed + i, count, 0);
        }
        dropEqual(keyed + i, count, 0);
      }
      i = end;
    }
    return keyed;
  }

  // The kept entries into the room, in the order of their records in `records` (one of the two
  // lists). Entry i covers the bytes of records 2i and 2i + 1 of the first list, and of records
  // 2i - count and 2i - count + 1 of the second: filled from the last in the first case, from the
  // first in the second, no record is covered before it is read. The entries are read in no
  // order: a few records ahead are fetched early.
  uint32_t moveKept(Record* records) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < mCount; ++i) {
      if (records[i].index() != kDropped) records[kept++] = records[i];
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

  static const uint32_t kAhead = 8;

  Entry* mEntries;
  uint32_t mCount;
  Entry* mRoom;
  Record* mFirst;
  Record* mSecond;
  Drop& mDrop;
};

}  // namespace namesort
}  // namespace OZM
