// The name table: GL names to object pointers in 32 buckets of 16-name chunks.
#pragma once

#include <cstdint>

#include <tg4/Export.h>

typedef int hash_bool_t;

// 16 consecutive names sharing one base (name & ~15).
struct named_item_t {
  uint32_t mask;  // bit i: slot i in use
  uint32_t base;
  uint32_t names[16];
  void* data[16];
  named_item_t* prev;
  named_item_t* next;
};

struct named_bucket_t {
  int32_t count;
  named_item_t* first;
  named_item_t* lastSet;
  named_item_t* lastGet;
};

// One chunk in the index beside its base, so a probe reads no chunk but the one found.
struct named_index_entry_t {
  uint32_t base;
  named_item_t* item;  // null: empty
};

struct named_hash_t {
  uint32_t hint;
  named_bucket_t buckets[32];
  // Every chunk by its base, open addressing: a find is one probe instead of a bucket walk.
  // Null with indexFailed set when the index could not grow: finds walk the buckets then.
  struct named_index_entry_t* index;
  uint32_t indexMask;
  uint32_t indexCount;
  int32_t indexFailed;
  // The chunks of the low names, by base / 16: a find there is one load. It covers bases below
  // dirSize * 16 and grows only while it stays dense; the index holds every chunk as well.
  named_item_t** dir;
  uint32_t dirSize;
  // Chunks are carved from slabs with their data words on cache-line bounds, so a lookup touches
  // two lines of a chunk wherever the heap put the slab. Freed with the table.
  void* slabs;
  uint32_t slabUsed;
  uint32_t slabCapacity;
};

typedef void (*named_hash_callback_t)(unsigned name, void* data, void* context);

extern "C" {
// A new empty table owned by the caller (free it with destroy); null when memory runs out.
TG4_API named_hash_t* named_hash_list_create();
// Binds the name to data, overwriting an earlier binding; the table does not own data.
TG4_API void named_hash_list_set_data(named_hash_t* table, uint32_t name, void* data);
// The data bound to the name, or null; remove also unbinds it.
TG4_API void* named_hash_list_get_data(named_hash_t* table, uint32_t name, hash_bool_t remove);
// An unbound name: the first free one of the last name handed out's chunk, else the lowest one
// free. Nothing is bound.
TG4_API uint32_t named_hash_list_get_unused_name(named_hash_t* table);
// Stores the count lowest unbound names into names and answers 1; nothing is bound.
TG4_API int named_hash_list_get_unused_names(named_hash_t* table, int count, uint32_t* names);
// Calls callback, when given, for every bound name, then frees the table; the data is the caller's.
TG4_API void named_hash_list_destroy(named_hash_t* table, void* context, named_hash_callback_t callback);
// Does nothing.
TG4_API void named_hash_list_compact(named_hash_t* table);
}
