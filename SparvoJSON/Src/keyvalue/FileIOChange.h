// Key=value file: a change kept until Write, and what the table's parts cost in memory
// (library-internal).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <SparvoJSON/FileIO.h>

struct tFileIOChange {
  char* key;
  char* value;  // the value set (may be null); null for a removal
  uint8_t removal;
  uint8_t quoted;
  uint8_t list;
};

namespace SparvoInternal {

// One allocation of n bytes as the allocator takes it: a header, 16-byte steps, 32 at least.
inline size_t AllocationBytes(size_t n) {
  size_t bytes = (n + 8 + 15) & ~static_cast<size_t>(15);
  return bytes < 32 ? 32 : bytes;
}
inline size_t TextBytes(size_t length) { return AllocationBytes(length + 1); }
inline size_t TextBytes(char const* text) { return text != nullptr ? TextBytes(strlen(text)) : 0; }
// A value of the table: one without items (null) reads back as an empty text, and counts as one.
inline size_t ValueBytes(char const* value) { return TextBytes(value != nullptr ? strlen(value) : 0); }
// A slot of an array that doubles when full takes up to twice its size.
inline size_t EntrySlotBytes() { return 2 * sizeof(tFileIOEntry); }
inline size_t ChangeSlotBytes() { return 2 * sizeof(tFileIOChange); }

}  // namespace SparvoInternal
