// Chained hash index over the names of a link table.
#include "link/NameIndex.h"

namespace {
// Picks a power of two that is at least 16 and at least twice the capacity; for example, capacity
// 20 gives 64.
uint32_t Buckets(int64_t capacity) {
  uint32_t buckets = 16;
  while (buckets < 2 * capacity) buckets *= 2;
  return buckets;
}
}  // namespace

// Head and tail per bucket, next and hash per entry, each 4 bytes; NameIndexStart carves exactly
// this layout.
uint64_t NameIndexBytes(int64_t capacity) { return 4 * (2 * uint64_t{Buckets(capacity)} + 2 * uint64_t(capacity)); }

void NameIndexStart(LinkNameIndex* index, char** at, int64_t capacity) {
  uint32_t buckets = Buckets(capacity);
  index->head = reinterpret_cast<int32_t*>(*at);
  index->tail = index->head + buckets;
  index->next = index->tail + buckets;
  index->hash = reinterpret_cast<uint32_t*>(index->next + capacity);
  index->mask = buckets - 1;
  *at = reinterpret_cast<char*>(index->hash + capacity);
  NameIndexClear(index);
}

// Filling with 0xFF sets every head to -1, marking each bucket empty. Tails are only read once a
// head is set.
void NameIndexClear(LinkNameIndex* index) { std::memset(index->head, 0xFF, 4 * (uint64_t{index->mask} + 1)); }

// The final shift folds high bits into the low bits that the bucket mask keeps.
uint32_t NameHash(const char* name) {
  uint32_t h = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) h = (h ^ *p) * 16777619u;
  return h ^ (h >> 15);
}

// Appends at the bucket's tail, so each chain keeps entries in the order they were added.
void NameIndexAdd(LinkNameIndex* index, int32_t entry, uint32_t hash) {
  uint32_t b = hash & index->mask;
  index->next[entry] = -1;
  index->hash[entry] = hash;
  if (index->head[b] < 0) {
    index->head[b] = entry;
  } else {
    index->next[index->tail[b]] = entry;
  }
  index->tail[b] = entry;
}
