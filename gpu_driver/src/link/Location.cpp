// Uniform locations: one 32-bit value with the type (a built-in code, or an entry of the
// program's array-type table) above the constant-buffer byte offset.
#include "link/Program.h"

namespace {
// With up to 128 array types the type field sits above 23 offset bits, otherwise above 15. Either
// way the location stays positive: 255 needs 8 bits over 23, and 128 + 32767 needs 16 bits over
// 15.
int OffsetBits(uint32_t entries) { return entries <= 128 ? 23 : 15; }
}  // namespace

bool DecodeLocation(const LinkedProgram* p, int32_t location, UniformPlace* place) {
  if (location < 0 || p->arrayTypeCount > 32768) return false;
  int bits = OffsetBits(p->arrayTypeCount);
  uint32_t field = static_cast<uint32_t>(location) >> bits;
  place->offset = static_cast<uint32_t>(location) & ((1u << bits) - 1);
  // Fields below 128 are built-in codes with a count of 1; fields from 128 up index the array-type
  // table.
  if (field < 128) {
    place->code = static_cast<int32_t>(field);
    place->count = 1;
    return true;
  }
  if (field - 128 >= p->arrayTypeCount) return false;
  const ArrayTypeEntry& entry = p->arrayTypes[field - 128];
  place->code = static_cast<int32_t>(entry.code);
  place->count = entry.count;
  return true;
}

// Counts of 1 or less use the built-in code directly. Larger counts binary-search arrayTypes,
// which must be sorted by code and then count, for the exact pair. For example, a match at index 2
// gives field 130, so the location is 130 << bits | offset. Returns -1 when no encoding exists.
int32_t EncodeLocation(const LinkedProgram* p, int32_t code, uint32_t count, uint64_t offset) {
  uint32_t entries = p->arrayTypeCount;
  if (entries > 32768) return -1;
  int bits = OffsetBits(entries);
  if (offset >= (uint64_t{1} << bits)) return -1;
  if (count <= 1 && (code < 0 || code > 127)) return -1;
  uint32_t field = static_cast<uint32_t>(code);
  if (count > 1) {
    uint32_t low = 0;
    uint32_t high = entries;
    while (low < high) {
      uint32_t mid = (low + high) / 2;
      const ArrayTypeEntry& e = p->arrayTypes[mid];
      bool less = e.code != static_cast<uint32_t>(code) ? e.code < static_cast<uint32_t>(code) : e.count < count;
      if (less) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    if (low == entries || p->arrayTypes[low].code != static_cast<uint32_t>(code) || p->arrayTypes[low].count != count) {
      return -1;
    }
    field = 128 + low;
  }
  return static_cast<int32_t>(field << bits | static_cast<uint32_t>(offset));
}
