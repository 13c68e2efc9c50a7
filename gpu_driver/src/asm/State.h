// Process-wide state of one assembly: pools, name table, record lists and section bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "asm/Records.h"

// Section numbers as objects carry them.
enum AsmSection : int32_t {
  _zq_tg4_asm_section_text = 1,
  _zq_tg4_asm_section_const = 2,
  _zq_tg4_asm_section_shared = 3,
  _zq_tg4_asm_section_local = 4,
  _zq_tg4_asm_section_global = 5,
  _zq_tg4_asm_section_attribute = 6,
  _zq_tg4_asm_section_varying = 7,
  _zq_tg4_asm_section_data = 8,
  _zq_tg4_asm_section_extern = 9,
};

enum AsmShaderType : int32_t { kShaderUnset = -1, kShaderVertex = 0, kShaderFragment = 1, kShaderLibrary = 2 };

// Blocks from the caller's allocator; a request that does not fit takes a new block with twice
// the room of the current one (up to a bound), doubled further until the request fits.
struct AsmPool {
  void* first;
  void* current;
  size_t used;
  size_t room;
  size_t total;  // bytes taken from the allocator
};

// A stored name: symbol and type names share one table of distinct names.
struct AsmName {
  AsmName* hashNext;
  AsmSymbol* symbol;
  AsmTypeInfo* type;
  uint32_t offset;  // byte offset in the written string table
  uint32_t length;
  bool kept;
  // the characters and a NUL follow
};

inline const char* AsmNameText(const AsmName* name) { return reinterpret_cast<const char*>(name + 1); }

struct AsmNameTable {
  AsmName** buckets;
  size_t bucketCount;  // a power of two
  size_t count;
};

// Room of the scope prefix: a function name, "::" and a local label, with the terminator.
enum { kScopeBytes = 1024, kMaxNameLength = 1021 };

struct AsmState {
  zq_tg4_alloc_fn alloc;
  zq_tg4_free_fn free;
  AsmPool records;
  AsmPool names;
  AsmNameTable table;
  int32_t sectionSize[10];
  int32_t section;
  int32_t shaderType;
  AsmSymbol* function;
  char scope[kScopeBytes];
  size_t scopeLength;
  int32_t kernelStack;
  int32_t staticStack;
  AsmSymbol* dataLabel;
  int32_t dataOffset;
  AsmListOf<AsmSymbol> symbols;
  AsmListOf<AsmTypeInfo> types;
  AsmListOf<AsmInstruction> instructions;
  AsmListOf<AsmDataItem> data;
};

extern AsmState g_zq_tg4_asm_state;

// Pools.
bool AsmPoolStart(AsmPool* pool);
void* AsmPoolTake(AsmPool* pool, size_t bytes);
void AsmPoolRelease(AsmPool* pool);

// A zeroed record from the record pool, or null after reporting the failure.
void* AsmNewRecord(size_t bytes, int line);
template <class T>
T* AsmNew(int line) {
  return static_cast<T*>(AsmNewRecord(sizeof(T), line));
}

// Name table. Adding a present name reports "%s is already defined" and gives null.
AsmName* AsmNameAdd(const char* text, size_t length, int line);
AsmName* AsmNameFind(const char* text, size_t length);
AsmName* AsmNameFind(const char* text);
void AsmNameTableRelease();
// Every name in byte-wise order, in an array from the caller's allocator (null when empty);
// false when the array cannot be allocated.
bool AsmNamesSorted(AsmName*** names, size_t* count);

// Product of sizes and counts, held below what a section could take so it cannot overflow.
inline int64_t AsmBytes(int64_t a, int64_t b) {
  const int64_t kCap = int64_t{1} << 40;
  if (a <= 0 || b <= 0) return a * b < 0 ? -1 : 0;
  return a > kCap / b ? kCap : a * b;
}

// Grows a section's byte count; reports and fails past what a signed 32-bit size holds.
int AsmGrowSection(int32_t section, int64_t bytes, int line);

// Symbols and types.
AsmSymbol* AsmNewSymbol(AsmNode* node, AsmName* name, int32_t section, int32_t value, int line);
AsmTypeInfo* AsmTypeOf(const AsmName* name);
AsmTypeInfo* AsmFindType(const char* text);
// Looks an operand's name up as written, then with the scope prefix in front.
AsmName* AsmFindScoped(const char* text);
// Sets the scope prefix to the function's name and "::"; false when the name cannot fit.
bool AsmSetScope(const AsmSymbol* function);
