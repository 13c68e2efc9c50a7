// The linker's view of the built-in type codes: bytes and components in the constant buffer, and
// the attribute indexes and varying components of the codes attributes and varyings may use.
// The assembler sizes some of these types differently in its own sections; the linker lays out
// the constant buffer by this table alone.
#pragma once

#include <cstdint>

enum : int32_t {
  kCodeStruct = 77,  // locations of struct-typed places
  kCodeUntyped = 78,
  kCodeLast = 78,
};

int32_t CodeBytes(int32_t code);
int32_t CodeComponents(int32_t code);
// Codes 1 to 7 only; 0 for every other code.
int32_t CodeAttributeIndexes(int32_t code);
int32_t CodeVaryingComponents(int32_t code);

// Characters of "[n]" for the highest index of an array of count elements; 0 when not an array.
int32_t BracketLength(int64_t count);
