// Records the assembler passes keep: symbols, types, instructions, data items and references,
// each in a doubly linked list, all carved from the record pool.
#pragma once

#include <cstdint>

#include "asm/Node.h"

struct AsmName;
struct AsmTypeInfo;
struct AsmSymbol;

template <class T>
struct AsmListOf {
  T* first;
  T* last;
  uint32_t count;
};

template <class T>
void AsmAppend(AsmListOf<T>* list, T* record) {
  record->prev = list->last;
  record->next = nullptr;
  if (list->last != nullptr)
    list->last->next = record;
  else
    list->first = record;
  list->last = record;
  ++list->count;
}

template <class T>
void AsmUnlink(AsmListOf<T>* list, T* record) {
  if (record->prev != nullptr)
    record->prev->next = record->next;
  else
    list->first = record->next;
  if (record->next != nullptr)
    record->next->prev = record->prev;
  else
    list->last = record->prev;
  record->prev = record->next = nullptr;
  --list->count;
}

template <class T>
void AsmPushFront(AsmListOf<T>* list, T* record) {
  record->prev = nullptr;
  record->next = list->first;
  if (list->first != nullptr)
    list->first->prev = record;
  else
    list->last = record;
  list->first = record;
  ++list->count;
}

struct AsmReference {
  AsmReference* prev;
  AsmReference* next;
  AsmNode* operand;
  uint32_t word;  // (field kind << 28) | instruction word index
};

enum AsmSymbolFlag : uint32_t {
  kSymbolReferred = 1,
  kSymbolExported = 2,
  kSymbolLinkConstant = 4,
};

struct AsmSymbol {
  AsmSymbol* prev;
  AsmSymbol* next;
  AsmNode* node;  // the label or import, null for the assembler's own
  AsmName* name;
  int32_t section;
  AsmTypeInfo* type;
  int32_t size;   // element count after .type, bytes after .size, instruction bytes for text
  int32_t value;  // byte offset in the section; -1 for a text label not yet placed
  uint32_t flags;
  AsmListOf<AsmReference> references;
};

struct AsmTypeInfo {
  AsmTypeInfo* prev;
  AsmTypeInfo* next;
  AsmNode* node;
  AsmName* name;
  int32_t nameOffset;  // own name inside the full dotted name
  int32_t elementSize;
  int32_t scalarCount;
  int32_t leafCount;
  int32_t offset;  // inside the parent
  int32_t code;    // built-in code, -1 when none
  int32_t elementCount;
  int32_t index;
  bool written;
  bool counted;
  AsmTypeInfo* firstMember;
  AsmTypeInfo* nextMember;
};

enum { kMaxInstructionWords = 10 };

struct AsmInstruction {
  AsmInstruction* prev;
  AsmInstruction* next;
  AsmNode* node;
  int32_t row;       // in the instruction table, -1 when unknown
  AsmSymbol* label;  // text label waiting for this instruction
  uint32_t offset;   // byte offset in the text section (from pass 2 on)
  uint32_t size;     // bytes, 4 per word
  AsmSymbol* function;
  uint32_t words[kMaxInstructionWords];
};

struct AsmDataItem {
  AsmDataItem* prev;
  AsmDataItem* next;
  AsmNode* value;
  int32_t offset;  // in the initialized-data section
  int32_t count;   // bytes, -1 for reserved space
};
