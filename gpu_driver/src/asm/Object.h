// Shader object format: chunk tags and the fixed sizes of the records they hold.
#pragma once

#include <cstdint>

enum AsmChunk : uint32_t {
  ASM_CHUNK_HEADER = 0xC1D00000u,
  ASM_CHUNK_SECTIONS = 0xC1D00001u,
  ASM_CHUNK_TEXT = 0xC1D00002u,
  ASM_CHUNK_STRINGS = 0xC1D00003u,
  ASM_CHUNK_TYPES = 0xC1D00004u,
  ASM_CHUNK_SYMBOLS = 0xC1D00005u,
  ASM_CHUNK_DATA = 0xC1D00006u,
};

enum {
  kSectionsWords = 10,
  kTypeWords = 9,
  kSymbolWords = 5,
  kUntypedReference = 178,  // type reference of a symbol without type
  kMaxWrittenTypes = 128,   // type indexes a signed byte can carry
};

// Reference field kinds: where in an instruction a symbol's value is added.
enum AsmFieldKind : uint32_t {
  kFieldImmediate16 = 0,
  kFieldA8 = 1,
  kFieldB8 = 2,
  kFieldC8 = 3,
  kFieldAddress = 4,
  kFieldBranch = 5,
  kFieldLongBranch = 6,
  kFieldBranchInteger = 7,
  kFieldLongBranchInteger = 8,
  kFieldMemoryAddress = 9,
};
