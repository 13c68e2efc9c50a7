// The name table: distinct symbol and type names, found by hash while assembling and put in
// byte-wise order once for the object's string table.
#include <algorithm>
#include <cstring>

#include "asm/Error.h"
#include "asm/State.h"

namespace {
size_t Hash(const char* text, size_t length) {
  uint64_t h = 1469598103934665603ull;
  // This is the 64-bit FNV-1a loop.
  for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
  // The high bits are folded down because every caller keeps only the low bits, masking with
  // bucketCount - 1.
  return static_cast<size_t>(h ^ (h >> 29));
}

int ReportFull(int line) {
  AsmState& s = g_zq_tg4_asm_state;
  return AsmFail(line, "memory allocation error for string table (total:%d strings, %d bytes)\n",
                 static_cast<int>(s.table.count), static_cast<int>(s.names.total));
}

// Doubles the bucket array when the table gets as many names as buckets.
bool Grow() {
  AsmState& s = g_zq_tg4_asm_state;
  AsmNameTable& t = s.table;
  // The array starts at 256 buckets and then doubles, so the count stays a power of two as that
  // masking requires.
  size_t count = t.bucketCount == 0 ? 256 : t.bucketCount * 2;
  AsmName** buckets = static_cast<AsmName**>(s.alloc(count * sizeof(AsmName*)));
  // If allocation fails, the old table is left untouched.
  if (buckets == nullptr) return false;
  std::memset(buckets, 0, count * sizeof(AsmName*));
  for (size_t i = 0; i < t.bucketCount; ++i) {
    for (AsmName* name = t.buckets[i]; name != nullptr;) {
      AsmName* next = name->hashNext;
      // Every name is rehashed against the new count, and the order within a chain may change.
      size_t b = Hash(AsmNameText(name), name->length) & (count - 1);
      name->hashNext = buckets[b];
      buckets[b] = name;
      name = next;
    }
  }
  // The old array is freed only after every chain has moved.
  if (t.buckets != nullptr) s.free(t.buckets);
  t.buckets = buckets;
  t.bucketCount = count;
  return true;
}
}  // namespace

AsmName* AsmNameFind(const char* text, size_t length) {
  const AsmNameTable& t = g_zq_tg4_asm_state.table;
  // With no buckets yet, nothing is found, which also avoids masking with 0 - 1.
  if (t.bucketCount == 0) return nullptr;
  for (AsmName* name = t.buckets[Hash(text, length) & (t.bucketCount - 1)]; name != nullptr; name = name->hashNext) {
    // Length is compared first, so a prefix never matches.
    if (name->length == length && std::memcmp(AsmNameText(name), text, length) == 0) return name;
  }
  return nullptr;
}

// text must be NUL-terminated.
AsmName* AsmNameFind(const char* text) { return AsmNameFind(text, std::strlen(text)); }

AsmName* AsmNameAdd(const char* text, size_t length, int line) {
  AsmState& s = g_zq_tg4_asm_state;
  // A duplicate is reported and gives null.
  if (AsmNameFind(text, length) != nullptr) {
    AsmFail(line, "%.*s is already defined\n", static_cast<int>(length), text);
    return nullptr;
  }
  // The table grows once count reaches bucketCount, so the first add grows it to 256 buckets.
  if (s.table.count >= s.table.bucketCount && !Grow()) {
    ReportFull(line);
    return nullptr;
  }
  // The header, the text and its terminator come as one piece from the names pool, with the text
  // stored at name + 1.
  AsmName* name = static_cast<AsmName*>(AsmPoolTake(&s.names, sizeof(AsmName) + length + 1));
  if (name == nullptr) {
    ReportFull(line);
    return nullptr;
  }
  *name = AsmName{};
  name->length = static_cast<uint32_t>(length);
  char* chars = reinterpret_cast<char*>(name + 1);
  std::memcpy(chars, text, length);
  chars[length] = '\0';
  // The hash is taken after any growth, so the bucket matches the current count.
  size_t b = Hash(text, length) & (s.table.bucketCount - 1);
  name->hashNext = s.table.buckets[b];
  s.table.buckets[b] = name;
  ++s.table.count;
  return name;
}

bool AsmNamesSorted(AsmName*** names, size_t* count) {
  AsmState& s = g_zq_tg4_asm_state;
  *names = nullptr;
  *count = 0;
  // An empty table gives null, a count of 0 and success.
  if (s.table.count == 0) return true;
  // The array comes from the state's allocator.
  AsmName** all = static_cast<AsmName**>(s.alloc(s.table.count * sizeof(AsmName*)));
  if (all == nullptr) return false;
  size_t n = 0;
  for (size_t i = 0; i < s.table.bucketCount; ++i) {
    for (AsmName* name = s.table.buckets[i]; name != nullptr; name = name->hashNext) all[n++] = name;
  }
  // strcmp orders the names byte by byte.
  std::sort(all, all + n,
            [](const AsmName* a, const AsmName* b) { return std::strcmp(AsmNameText(a), AsmNameText(b)) < 0; });
  *names = all;
  *count = n;
  return true;
}

void AsmNameTableRelease() {
  AsmState& s = g_zq_tg4_asm_state;
  // Only the bucket array is freed, because the names stay in the pool. The reset lets a later add
  // start again at 256 buckets.
  if (s.table.buckets != nullptr) s.free(s.table.buckets);
  s.table = AsmNameTable{};
}
