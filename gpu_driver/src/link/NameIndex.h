// Names of one link table to its entries, so a lookup by name costs one hash probe instead of a
// scan. Entries of one name are kept in table order, so the first match is still the first one
// a scan from the start would meet. The arrays are carved from the link's working block.
#pragma once

#include <cstdint>
#include <cstring>

struct LinkNameIndex {
  int32_t* head;   // per bucket: first entry, -1 when none
  int32_t* tail;   // per bucket: last entry
  int32_t* next;   // per entry: the next entry of its bucket, in table order
  uint32_t* hash;  // per entry
  uint32_t mask;
};

// Bytes the arrays of an index for up to `capacity` entries take.
uint64_t NameIndexBytes(int64_t capacity);
// Lays the index out at *at (4-byte aligned) and moves *at past it; the index starts empty.
void NameIndexStart(LinkNameIndex* index, char** at, int64_t capacity);
void NameIndexClear(LinkNameIndex* index);
uint32_t NameHash(const char* name);
// Adds entry (the next in table order) under the name's hash.
void NameIndexAdd(LinkNameIndex* index, int32_t entry, uint32_t hash);

// The first entry after `after` (-1: from the start) whose name is `name`, or -1.
// nameOf(entry) gives an entry's name.
template <class NameOf>
int32_t NameIndexFind(const LinkNameIndex& index, const char* name, uint32_t hash, int32_t after, NameOf nameOf) {
  int32_t e = after < 0 ? index.head[hash & index.mask] : index.next[after];
  for (; e >= 0; e = index.next[e]) {
    if (index.hash[e] == hash && std::strcmp(nameOf(e), name) == 0) return e;
  }
  return -1;
}
