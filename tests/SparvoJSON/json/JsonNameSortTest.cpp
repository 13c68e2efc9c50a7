// The sort of a read object's members by name reads a name eight bytes at a time, past its end
// as long as the word stays in the name's 4 KiB block. Names whose NUL is the last byte before
// an unreadable page must sort as strcmp orders them, and without a fault.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "json/JsonNameSort.h"

using OZM::Value;

namespace {

typedef OZM::namesort::Entry SortEntry;

// Readable pages, each followed by an unreadable one.
class GuardedPages {
 public:
  explicit GuardedPages(size_t count) : mPage(static_cast<size_t>(sysconf(_SC_PAGESIZE))), mCount(count) {
    void* base = mmap(nullptr, 2 * count * mPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mBase = base == MAP_FAILED ? nullptr : static_cast<char*>(base);
    for (size_t i = 0; mBase != nullptr && i < count; ++i) {
      if (mprotect(mBase + (2 * i + 1) * mPage, mPage, PROT_NONE) != 0) {
        munmap(mBase, 2 * mCount * mPage);
        mBase = nullptr;
      }
    }
  }
  ~GuardedPages() {
    if (mBase != nullptr) munmap(mBase, 2 * mCount * mPage);
  }
  bool ok() const { return mBase != nullptr; }
  // `text` with its NUL as the last byte of readable page `i`; every suffix of it ends there too.
  const char* place(size_t i, const std::string& text) {
    char* end = mBase + (2 * i + 1) * mPage;
    char* start = end - text.size() - 1;
    memcpy(start, text.c_str(), text.size() + 1);
    return start;
  }

 private:
  size_t mPage;
  size_t mCount;
  char* mBase;
};

// The names in reading order sorted as a read object's members are, as (name, reading index)
// pairs: of equal names the last read.
std::vector<std::pair<std::string, int>> SortNames(const std::vector<const char*>& names) {
  uint32_t count = static_cast<uint32_t>(names.size());
  auto* entries = static_cast<SortEntry*>(malloc(sizeof(SortEntry) * count));
  auto* room = static_cast<SortEntry*>(malloc(sizeof(SortEntry) * count));
  for (uint32_t i = 0; i < count; ++i) {
    new (entries + i) SortEntry(std::piecewise_construct, std::forward_as_tuple(names[i], Value::CZString::borrowName),
                                std::forward_as_tuple(static_cast<int>(i)));
  }
  // Borrowed names and integers: nothing to release.
  OZM::namesort::Drop drop = [](SortEntry*) {};
  // The library's own sorts, as it is built, not a copy compiled with the test.
  uint32_t kept;
  if (count > OZM::namesort::kFewEntries) {
    kept = OZM::namesort::SortMany(entries, count, room, drop);
  } else {
    SortEntry* order[OZM::namesort::kFewEntries];
    for (uint32_t i = 0; i < count; ++i) order[i] = entries + i;
    kept = OZM::namesort::SortFewNames(order, count, drop);
    for (uint32_t i = 0; i < kept; ++i) memcpy(static_cast<void*>(room + i), order[i], sizeof(SortEntry));
  }
  std::vector<std::pair<std::string, int>> sorted;
  for (uint32_t i = 0; i < kept; ++i) sorted.emplace_back(room[i].first.c_str(), room[i].second.asInt());
  free(entries);
  free(room);
  return sorted;
}

std::vector<std::pair<std::string, int>> Expected(const std::vector<const char*>& names) {
  std::map<std::string, int> last;  // std::string orders as strcmp does
  for (size_t i = 0; i < names.size(); ++i) last[names[i]] = static_cast<int>(i);
  return {last.begin(), last.end()};
}

}  // namespace

TEST(JsonNameSort, NamesEndingBeforeAnUnreadablePage) {
  // Each case: pages and the text on each; with `suffixes` every suffix of the text from
  // `shortest` bytes up is a name, else the text alone, of `shortest` to `length` bytes. They
  // take the few, the split, the passes by bytes and those by digits with nine bytes of seven
  // bits, names sharing a start and a name lacking it, and bytes of 0x80 and above.
  struct Case {
    const char* what;
    size_t pages;
    bool suffixes;
    size_t shortest;
    size_t length;
    std::string start;  // every text begins with it
    std::string alphabet;
  } cases[] = {
      {"few", 2, true, 1, 12, "", "abc"},
      {"split", 40, true, 1, 20, "", "abcdefghijklmnopqrstuvwxyz"},
      {"passes by bytes", 200, true, 1, 4, "", "ab"},
      {"shared start", 60, false, 13, 30, "member_name_", "0123456789"},
      {"shared start, one name lacking it", 60, false, 3, 30, "member_name_", "0123456789"},
      {"passes by digits", 1100, true, 10, 40, "", "abcdefghijklmnopqrstuvwxyz"},
      {"wide bytes", 1100, true, 1, 40, "", "ab\x80\xC3\xA9\xFFz"},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedPages pages(c.pages);
    ASSERT_TRUE(pages.ok());
    std::vector<const char*> names;
    for (size_t p = 0; p < c.pages; ++p) {
      size_t length = c.suffixes ? c.length : c.shortest + random() % (c.length - c.shortest + 1);
      std::string text = c.start.substr(0, length);
      while (text.size() < length) text += c.alphabet[random() % c.alphabet.size()];
      const char* placed = pages.place(p, text);
      if (!c.suffixes) {
        names.push_back(placed);
        continue;
      }
      for (size_t tail = c.shortest; tail <= length; ++tail) names.push_back(placed + length - tail);
    }
    // Reading order is not name order.
    std::shuffle(names.begin(), names.end(), random);
    EXPECT_EQ(Expected(names), SortNames(names));
  }
}
