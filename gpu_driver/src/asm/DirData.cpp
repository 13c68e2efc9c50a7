// Directives that size and fill sections: .size, .space, .align, .stacksize and the data
// directives .word, .half, .byte, .ascii and .asciz.
#include <climits>
#include <cstring>

#include "asm/Directives.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/State.h"

namespace {
AsmState& DataState() { return g_zq_tg4_asm_state; }

const char kDataForm[] = "[.word/half/byte/ascii/asciz value ]";

bool IsInteger(const AsmNode* node) { return node != nullptr && node->kind == NODE_INTEGER; }

// Bytes a label reserves: its type's size times the counts, or its declared size.
int64_t Reserved(const AsmSymbol* symbol) {
  // For a typed label, size holds the array count set by .type, so the bytes are element size
  // times element count times that count; an untyped label's size is the byte total from .size.
  if (symbol->type != nullptr) {
    return AsmBytes(AsmBytes(symbol->type->elementSize, symbol->type->elementCount), symbol->size);
  }
  return symbol->size;
}

// Initialized data goes only into const or data; a const label is moved to data on its first item.
bool IsDataSection(int32_t section) {
  return section == _zq_tg4_asm_section_const || section == _zq_tg4_asm_section_data;
}

enum DataKind { kInteger, kString, kSpace };

// Runs only in the layout pass: it checks the section, the preceding label and the single
// argument, sets bytes for strings and .space, then records an item at the label's running offset.
int Data(int phase, AsmNode* directive, DataKind kind, int32_t bytes, bool terminator) {
  if (phase != kPhaseLayout) return 1;
  AsmState& s = DataState();
  int line = directive->line;
  if (!IsDataSection(s.section)) return AsmFail(line, "initialized data should be in const section %s\n", kDataForm);
  AsmSymbol* label = s.symbols.last;
  if (label == nullptr || !IsDataSection(label->section)) {
    return AsmFail(line, "A data label should be in front of initialized data %s\n", kDataForm);
  }
  AsmNode* value = directive->child;
  bool expected = value != nullptr && (kind == kString ? value->kind == NODE_STRING : value->kind == NODE_INTEGER);
  if (!expected) return AsmFail(line, "Initial value is missing %s\n", kDataForm);
  if (value->next != nullptr) return AsmFail(line, "initialized data should have 1 argument %s\n", kDataForm);
  if (kind == kString) {
    // A string's size is its length plus one for the .asciz terminator, so .asciz "ab" takes 3
    // bytes.
    bytes = static_cast<int32_t>(std::strlen(AsmNodeText(value))) + (terminator ? 1 : 0);
  } else if (kind == kSpace) {
    bytes = AsmNodeInt(value);
    if (bytes < 0) return AsmFail(line, "Invalid byte_size [.space byte_size ]\n");
  }

  // A const label's first data moves it: its reserved bytes leave const and join data, and it
  // takes the data section's current size as its offset; later items find it already in data.
  if (label->section == _zq_tg4_asm_section_const) {
    int64_t space = Reserved(label);
    label->section = _zq_tg4_asm_section_data;
    s.section = _zq_tg4_asm_section_data;
    label->value = s.sectionSize[_zq_tg4_asm_section_data];
    if (AsmGrowSection(_zq_tg4_asm_section_const, -space, line) < 0 ||
        AsmGrowSection(_zq_tg4_asm_section_data, space, line) < 0) {
      return -1;
    }
  }
  // Offsets count from the start of the label being filled and restart at 0 when a new label takes
  // data.
  if (label != s.dataLabel) {
    s.dataLabel = label;
    s.dataOffset = 0;
  }
  // Data never goes past the space its label reserved, so it stays inside the object.
  if (s.dataOffset + int64_t{bytes} > Reserved(label)) {
    return AsmFail(line, "initialized data exceeds the label's size\n");
  }
  AsmDataItem* item = AsmNew<AsmDataItem>(line);
  if (item == nullptr) return -1;
  item->value = value;
  item->offset = label->value + s.dataOffset;
  // -1 marks a .space item, whose length is the value node itself; other items carry their byte
  // count.
  item->count = kind == kSpace ? -1 : bytes;
  AsmAppend(&s.data, item);
  s.dataOffset += bytes;
  return 1;
}
}  // namespace

int AsmGrowSection(int32_t section, int64_t bytes, int line) {
  // Summed in 64 bits, so a negative total (as when const gives up space) or one past INT32_MAX
  // fails instead of wrapping.
  int64_t size = int64_t{DataState().sectionSize[section]} + bytes;
  if (size < 0 || size > INT32_MAX) return AsmFail(line, "section size is too large\n");
  DataState().sectionSize[section] = static_cast<int32_t>(size);
  return 1;
}

int AsmWordDirective(int phase, AsmNode* d) { return Data(phase, d, kInteger, 4, false); }
int AsmHalfDirective(int phase, AsmNode* d) { return Data(phase, d, kInteger, 2, false); }
int AsmByteDirective(int phase, AsmNode* d) { return Data(phase, d, kInteger, 1, false); }
int AsmSpaceDirective(int phase, AsmNode* d) { return Data(phase, d, kSpace, 0, false); }
int AsmAsciiDirective(int phase, AsmNode* d) { return Data(phase, d, kString, 0, false); }
int AsmAscizDirective(int phase, AsmNode* d) { return Data(phase, d, kString, 0, true); }

int AsmSizeDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseLayout) return 1;
  AsmState& s = DataState();
  int line = directive->line;
  if (s.section == _zq_tg4_asm_section_text) {
    return AsmFail(line, ".size should not be in text section [.size byte_size ]\n");
  }
  AsmSymbol* label = s.symbols.last;
  // Only a label in the current section grows with .size; otherwise the section alone grows.
  bool own = label != nullptr && label->section == s.section;
  if (own && label->type != nullptr) {
    return AsmFail(line, ".type and .size are mutually exclusive for a label [.size byte_size ]\n");
  }
  const AsmNode* arg = directive->child;
  if (!IsInteger(arg)) return AsmFail(line, "byte_size is missing [.size byte_size ]\n");
  int32_t n = AsmNodeInt(arg);
  if (n < 0) return AsmFail(line, "Invalid byte_size [.size byte_size ]\n");
  if (arg->next != nullptr) return AsmFail(line, ".size has 1 argument [.size byte_size ]\n");
  if (own) {
    if (int64_t{label->size} + n > INT32_MAX) return AsmFail(line, "section size is too large\n");
    label->size += n;
  }
  return AsmGrowSection(s.section, n, line);
}

int AsmAlignDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseLayout) return 1;
  AsmState& s = DataState();
  int line = directive->line;
  const AsmNode* arg = directive->child;
  if (arg == nullptr) return AsmFail(line, "align size is missing [.align align_size]\n");
  if (!IsInteger(arg)) {
    // Only a whole exponent aligns; anything else is named as written.
    if (arg->kind == NODE_FLOAT) return AsmFail(line, "%g is invalid align size\n", AsmNodeFloat(arg));
    return AsmFail(line, "%s is invalid align size\n", arg->kind == NODE_PLUS ? "+" : AsmNodeText(arg));
  }
  int32_t n = AsmNodeInt(arg);
  if (n < 0 || n > 30) return AsmFail(line, "%d is invalid align size\n", n);
  // n is limited to 0..30 so the shift fits; the pad is the distance to the next multiple, so size
  // 10 with n 3 pads 16 - 10 = 6.
  int64_t unit = int64_t{1} << n;
  auto round = [unit](int32_t size) { return ((int64_t{size} + unit - 1) / unit) * unit - size; };
  if (AsmGrowSection(s.section, round(s.sectionSize[s.section]), line) < 0) return -1;
  // Aligning const also aligns data, since const labels move their space into data once they are
  // initialized.
  if (s.section == _zq_tg4_asm_section_const) {
    return AsmGrowSection(_zq_tg4_asm_section_data, round(s.sectionSize[_zq_tg4_asm_section_data]), line);
  }
  return 1;
}

int AsmStackSizeDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseLayout) return 1;
  AsmState& s = DataState();
  const AsmNode* arg = directive->child;
  if (!IsInteger(arg) || AsmNodeInt(arg) < 0) {
    return AsmFail(directive->line, "Invalid stacksize [.stacksize byte_size ]\n");
  }
  int32_t n = AsmNodeInt(arg);
  if (n == 0) return 1;
  const AsmSymbol* last = s.symbols.last;
  // After an exported label the largest request wins; otherwise requests add up into the static
  // stack, bounded by INT32_MAX.
  if (last != nullptr && (last->flags & kSymbolExported)) {
    if (n > s.kernelStack) s.kernelStack = n;
  } else if (int64_t{s.staticStack} + n > INT32_MAX) {
    return AsmFail(directive->line, "section size is too large\n");
  } else {
    s.staticStack += n;
  }
  return 1;
}
