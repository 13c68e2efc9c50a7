// The sorts of a read object's members by name (internal to the library), compiled once in the
// map's source: entries with name keys in reading order come out in name order, of equal names
// the last read, the others handed to `drop`.
#pragma once
#include <SparvoJSON/JsonValue.h>

#include <cstddef>
#include <cstdint>

namespace OZM {
namespace namesort {

typedef Value::ObjectValues::value_type Entry;
typedef void (*Drop)(Entry*);

// Ranges this small are sorted by insertion.
const uint32_t kFewEntries = 24;

// What SortMany() takes for itself while it runs, at most: its wide counts and a rank an entry.
inline size_t SortScratch(uint32_t count) {
  return count > kFewEntries ? sizeof(uint32_t) * ((size_t(2) << 12) + count) : 0;
}

// More than kFewEntries entries, moved into `room` (as many entries again) sorted. Returns the
// count kept, at the start of the room.
uint32_t SortMany(Entry* entries, uint32_t count, Entry* room, Drop drop);
// At most kFewEntries entries, sorted by pointer where they are: `order` points at them and is
// left with those kept. Returns the count kept.
uint32_t SortFewNames(Entry** order, uint32_t count, Drop drop);

}  // namespace namesort
}  // namespace OZM
