// The name table of the named containers. The table has no lock: its owner serialises use.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tg4/NamedHashList.h>

namespace {

constexpr uint32_t kFull = 0xFFFF;

// Slab layout: a header, then chunks every 256 bytes starting 56 bytes in, which puts each
// chunk's 16 data words on exactly two cache lines of a 64-byte aligned slab.
struct SlabHeader {
  void* next;
};
constexpr size_t kChunkStride = 256, kFirstChunk = 56, kSlabAlign = 64;
constexpr uint32_t kMaxSlabChunks = 16;
static_assert(offsetof(named_item_t, data) + kFirstChunk == 128, "data words start a cache line");
static_assert(sizeof(named_item_t) <= kChunkStride, "a chunk fits its stride");
static_assert(sizeof(SlabHeader) <= kFirstChunk, "the header fits before the first chunk");
// The directory grows only while it has at most this many entries per chunk.
constexpr uint32_t kDirPerChunk = 4, kDirMinSize = 64, kDirMaxSize = 1u << 16;

// An invalid table reaches no bucket; report it the way the unit always has and refuse.
named_bucket_t* BucketOf(named_hash_t* table, uint32_t name) {
  if (table == nullptr) {
    fprintf(stderr, "src/misc/named_hash_list: assertion \"bucket != __null\" failed\n");
    return nullptr;
  }
  return &table->buckets[(name >> 4) & 31];
}

named_item_t* WalkBucket(named_bucket_t* bucket, uint32_t base) {
  named_item_t* item = bucket->first;
  for (int32_t i = 0; item != nullptr && i < bucket->count; ++i, item = item->next)
    if (item->base == base) return item;
  return nullptr;
}

uint32_t Slot(uint32_t base, uint32_t mask) { return ((base >> 4) * 0x9E3779B1u) & mask; }

// The chunk of this base (the bucket walk when there is no index).
named_item_t* Find(const named_hash_t* table, named_bucket_t* bucket, uint32_t base) {
  if ((base >> 4) < table->dirSize) return table->dir[base >> 4];
  if (table->index == nullptr) return table->indexFailed ? WalkBucket(bucket, base) : nullptr;
  for (uint32_t i = Slot(base, table->indexMask);; i = (i + 1) & table->indexMask) {
    const named_index_entry_t& e = table->index[i];
    if (e.item == nullptr || e.base == base) return e.item;
  }
}

void PlaceItem(named_index_entry_t* index, uint32_t mask, named_item_t* item) {
  uint32_t i = Slot(item->base, mask);
  while (index[i].item != nullptr) i = (i + 1) & mask;
  index[i] = named_index_entry_t{item->base, item};
}

// Indexes a new chunk, doubling the index at half load; a failed growth drops the index.
void IndexChunk(named_hash_t* table, named_item_t* item) {
  if (table->indexFailed) return;
  if (table->index == nullptr || 2 * (table->indexCount + 1) > table->indexMask + 1) {
    uint32_t size = table->index == nullptr ? 64 : 2 * (table->indexMask + 1);
    auto* grown = static_cast<named_index_entry_t*>(calloc(size, sizeof(named_index_entry_t)));
    if (grown == nullptr) {
      free(table->index);
      table->index = nullptr;
      table->indexFailed = 1;
      return;
    }
    if (table->index != nullptr) {
      for (uint32_t i = 0; i <= table->indexMask; ++i)
        if (table->index[i].item != nullptr) PlaceItem(grown, size - 1, table->index[i].item);
      free(table->index);
    }
    table->index = grown;
    table->indexMask = size - 1;
  }
  PlaceItem(table->index, table->indexMask, item);
  ++table->indexCount;
}

// Enters a new chunk in the directory, growing it to cover the chunk's base while it stays
// dense; when it cannot grow it keeps covering what it did and the index finds the rest.
void DirectChunk(named_hash_t* table, named_item_t* item) {
  uint32_t key = item->base >> 4;
  if (key >= table->dirSize) {
    uint32_t size = kDirMinSize, chunks = 0;
    while (size <= key && size < kDirMaxSize) size *= 2;
    for (const named_bucket_t& bucket : table->buckets) chunks += uint32_t(bucket.count);
    if (key >= size || (size > kDirMinSize && size > kDirPerChunk * chunks)) return;
    auto* grown = static_cast<named_item_t**>(calloc(size, sizeof(named_item_t*)));
    if (grown == nullptr) return;
    for (named_bucket_t& bucket : table->buckets) {
      named_item_t* chunk = bucket.first;
      for (int32_t i = 0; chunk != nullptr && i < bucket.count; ++i, chunk = chunk->next)
        if ((chunk->base >> 4) < size) grown[chunk->base >> 4] = chunk;
    }
    free(table->dir);
    table->dir = grown;
    table->dirSize = size;
  }
  table->dir[key] = item;
}

// A zero-filled chunk from the current slab; a full slab is followed by one twice its size.
named_item_t* NewChunk(named_hash_t* table) {
  if (table->slabs == nullptr || table->slabUsed == table->slabCapacity) {
    uint32_t capacity = table->slabs == nullptr ? 1 : table->slabCapacity;
    if (table->slabs != nullptr && capacity < kMaxSlabChunks) capacity *= 2;
    size_t bytes = kFirstChunk + (capacity - 1) * kChunkStride + sizeof(named_item_t);
    bytes = (bytes + kSlabAlign - 1) / kSlabAlign * kSlabAlign;
    void* slab = aligned_alloc(kSlabAlign, bytes);
    if (slab == nullptr) return nullptr;
    memset(slab, 0, bytes);
    static_cast<SlabHeader*>(slab)->next = table->slabs;
    table->slabs = slab;
    table->slabUsed = 0;
    table->slabCapacity = capacity;
  }
  char* at = static_cast<char*>(table->slabs) + kFirstChunk + table->slabUsed++ * kChunkStride;
  return reinterpret_cast<named_item_t*>(at);
}

named_item_t* FindChunk(named_hash_t* table, uint32_t base) {
  named_bucket_t* bucket = BucketOf(table, base);
  return bucket == nullptr ? nullptr : Find(table, bucket, base);
}

int FirstFreeSlot(const named_item_t* item) {
  for (int i = 0; i < 16; ++i)
    if (item->data[i] == nullptr) return i;
  return -1;
}

// The directory and the index find the chunk the last-get cache would hold, and the cache
// ends the same way; only the bucket walk needs the cache.
__attribute__((noinline)) void* GetData(named_hash_t* table, uint32_t name, hash_bool_t remove) {
  named_bucket_t* bucket = BucketOf(table, name);
  if (bucket == nullptr) return nullptr;
  uint32_t base = name & ~15u;
  named_item_t* item = table->index != nullptr ? nullptr : bucket->lastGet;
  if (item == nullptr || item->base != base) item = Find(table, bucket, base);
  if (item == nullptr) return nullptr;
  bucket->lastGet = item;
  uint32_t slot = name & 15;
  void* data = item->data[slot];
  if (remove) {
    item->mask &= ~(1u << slot);
    item->data[slot] = nullptr;
  }
  return data;
}

}  // namespace

extern "C" {

named_hash_t* named_hash_list_create() {
  auto* table = static_cast<named_hash_t*>(calloc(1, sizeof(named_hash_t)));
  if (table != nullptr) table->hint = 1;
  return table;
}

void named_hash_list_set_data(named_hash_t* table, uint32_t name, void* data) {
  named_bucket_t* bucket = BucketOf(table, name);
  if (bucket == nullptr) return;
  uint32_t base = name & ~15u;
  named_item_t* item = bucket->lastSet;
  if (item == nullptr || item->base != base) item = Find(table, bucket, base);
  if (item == nullptr) {
    item = NewChunk(table);
    if (item == nullptr) return;
    item->base = base;
    if (bucket->first == nullptr) {
      item->prev = item->next = item;
      bucket->first = item;
    } else {  // at the tail: just before the first chunk
      named_item_t* tail = bucket->first->prev;
      item->prev = tail;
      item->next = bucket->first;
      tail->next = item;
      bucket->first->prev = item;
    }
    ++bucket->count;
    IndexChunk(table, item);
    DirectChunk(table, item);
  }
  uint32_t slot = name & 15;
  item->mask |= 1u << slot;
  item->names[slot] = name;
  item->data[slot] = data;
  bucket->lastSet = item;
}

void* named_hash_list_get_data(named_hash_t* table, uint32_t name, hash_bool_t remove) {
  // A plain lookup of a low name is one directory load and one data load, and no more code
  // than that, so that lookups in a loop overlap.
  if (table == nullptr || remove || (name >> 4) >= table->dirSize) return GetData(table, name, remove);
  named_item_t* item = table->dir[name >> 4];
  if (item == nullptr) return nullptr;
  table->buckets[(name >> 4) & 31].lastGet = item;
  return item->data[name & 15];
}

uint32_t named_hash_list_get_unused_name(named_hash_t* table) {
  if (table == nullptr) return 0;
  named_item_t* hinted = FindChunk(table, table->hint & ~15u);
  if (hinted != nullptr && (hinted->mask & kFull) != kFull) {
    int slot = FirstFreeSlot(hinted);
    if (slot >= 0) return table->hint = hinted->base + slot;
  }
  for (uint32_t base = 0;; base += 16) {
    named_item_t* item = FindChunk(table, base);
    if (item == nullptr) return base;
    if ((item->mask & kFull) != kFull) {
      int slot = FirstFreeSlot(item);
      if (slot >= 0) return table->hint = base + slot;
    }
    if (base == 0xFFFFFFF0u) return 0xFFFFFFFFu;  // every name bound: none left
  }
}

int named_hash_list_get_unused_names(named_hash_t* table, int count, uint32_t* names) {
  if (count == 1 && names != nullptr) {
    names[0] = named_hash_list_get_unused_name(table);
    return 1;
  }
  if (table == nullptr || names == nullptr || count <= 0) return count == 0 ? 1 : 0;
  int stored = 0;
  for (uint32_t base = 0; stored < count; base += 16) {
    named_item_t* item = FindChunk(table, base);
    for (int slot = 0; slot < 16 && stored < count; ++slot)
      if (item == nullptr || ((item->mask & kFull) != kFull && item->data[slot] == nullptr))
        names[stored++] = base + slot;
    if (base == 0xFFFFFFF0u) break;
  }
  return stored == count ? 1 : 0;
}

void named_hash_list_destroy(named_hash_t* table, void* context, named_hash_callback_t callback) {
  if (table == nullptr) return;
  for (named_bucket_t& bucket : table->buckets) {
    bucket.lastSet = bucket.lastGet = nullptr;
    named_item_t* item = bucket.first;
    for (int32_t i = 0; item != nullptr && i < bucket.count; ++i) {
      named_item_t* next = item->next;
      for (int slot = 0; slot < 16; ++slot) {
        if (callback != nullptr && item->data[slot] != nullptr) callback(item->names[slot], item->data[slot], context);
        item->data[slot] = nullptr;
      }
      item = next;
    }
    bucket.first = nullptr;
    bucket.count = 0;
  }
  for (void* slab = table->slabs; slab != nullptr;) {
    void* next = static_cast<SlabHeader*>(slab)->next;
    free(slab);
    slab = next;
  }
  free(table->dir);
  free(table->index);
  free(table);
}

void named_hash_list_compact(named_hash_t*) {}
}
