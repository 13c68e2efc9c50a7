// Operands of the instruction encoders: registers into their fields, and address expressions
// (a label and integers) encoded by field kind, with references left for the linker.
#include <cstring>

#include "asm/Error.h"
#include "asm/Isa.h"
#include "asm/State.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int CriticalAt(int line, int number) { return AsmFail(line, "critical error(%d)\n", number); }

// How an accepted symbol takes part in each field kind.
struct KindRule {
  uint32_t labelCheck;  // critical-error number of the label's field check
  uint32_t valueCheck;  // and of the value's
};
const KindRule kRules[10] = {{2357, 2597}, {2384, 2616}, {2401, 2630}, {2419, 2644}, {2433, 2658},
                             {2447, 2682}, {2460, 2697}, {2467, 2682}, {2467, 2697}, {2433, 2706}};

// Whether the fields a kind writes are still empty.
bool FieldFree(AsmEncoding* e, uint32_t kind) {
  uint32_t w0 = e->W0(), w1 = e->W1();
  switch (kind) {
    case kFieldImmediate16: return (w1 & 0x001F1000u) == 0;  // above bit 20 a sampler's function may sit
    case kFieldA8: return (w0 & 0x00FF0000u) == 0 && (w1 & kW1A7) == 0;
    case kFieldB8: return (w0 & 0xFF000000u) == 0 && (w1 & kW1B7) == 0;
    case kFieldC8: return (w1 & 0xFF000000u) == 0 && (w1 & kW1C7) == 0;
    case kFieldAddress:
    case kFieldMemoryAddress: return (w0 & 0x00FF0000u) == 0 && (w1 & (kW1A7 | kW1Wide)) == 0;
    case kFieldBranch:
    case kFieldBranchInteger: return (w0 & 0xFFFFF000u) == 0;
    default: return (w0 & 0xFFFFF000u) == 0 && (w1 & 0xFFC00000u) == 0;
  }
}

// Checks a symbol against the field kind: 1 to record it, 0 when it only adds its value
// (text labels of branches), -1 after reporting.
int Accept(const AsmSymbol* symbol, uint32_t kind, int line) {
  bool text = symbol->section == _zq_tg4_asm_section_text;
  switch (kind) {
    case kFieldImmediate16:
    case kFieldAddress:
    case kFieldMemoryAddress:
      if (text) return AsmFail(line, "operand should not be a .text section label\n");
      return 1;
    case kFieldA8:
    case kFieldB8:
    case kFieldC8:
      if ((symbol->flags & kSymbolLinkConstant) && !text) return 1;
      if (symbol->section == _zq_tg4_asm_section_attribute || symbol->section == _zq_tg4_asm_section_varying) return 1;
      return AsmFail(line, "operand '%c' should be an signed/unsigned 8bit immediate\n", "abc"[kind - 1]);
    case kFieldBranch:
    case kFieldLongBranch:
      if (text) return 0;
      if (symbol->section == _zq_tg4_asm_section_extern) return 1;
      return AsmFail(line, "operand should be a .text section label\n");
    default: return AsmFail(line, "critical error (%d)\n", 2467);
  }
}

int Encode(AsmEncoding* e, uint32_t kind, int32_t v, bool referred, int line) {
  uint32_t u = static_cast<uint32_t>(v);
  uint32_t& w0 = e->W0();
  uint32_t& w1 = e->W1();
  switch (kind) {
    case kFieldImmediate16:
      if (v < -65536 || v > 65535) return AsmFail(line, "operand 'a' is too large(s16)\n");
      w1 |= (u & 0x7FFF) << 16 | ((u >> 15) & 1) << 12;
      if (w1 != 0) w0 |= kL;
      return 1;
    case kFieldA8:
    case kFieldB8:
    case kFieldC8: {
      if (v < -256 || v > 255) return AsmFail(line, "operand 'a' is too large(s8)\n");
      bool high = (u & 0x80) != 0;
      if (kind == kFieldA8) {
        w0 |= (u & 0x7F) << 16;
        if (high) w1 |= kW1A7, w0 |= kL;
      } else if (kind == kFieldB8) {
        w0 |= (u & 0x7F) << 24;
        if (high) w1 |= kW1B7, w0 |= kL;
      } else {
        w1 |= (u & 0x7F) << 24;
        if (high) w1 |= kW1C7;
        if (w1 != 0) w0 |= kL;
      }
      return 1;
    }
    case kFieldAddress:
    case kFieldMemoryAddress:
      // Eight bits fit the a field; anything more, or a symbol's value, takes the wide form.
      if (referred || v < -128 || v > 255) {
        w0 |= (u & 0x7F) << 16 | kL;
        w1 = (w1 & 0x7F) | (u & ~0x7Fu) | kW1Wide;
        return 1;
      }
      return Encode(e, kFieldA8, v, false, line);
    case kFieldBranch:
    case kFieldBranchInteger: {
      int32_t w = static_cast<int32_t>((int64_t{v} - e->in->offset) >> 2);
      // The field has 20 bits: a signed word distance within plus or minus 2^19.
      if (w < -(1 << 19) || w >= (1 << 19)) return AsmFail(line, "jump label is too far(-4Mbyte~+4Mbyte)\n");
      w0 |= (static_cast<uint32_t>(w) & 0xFFFFF) << 12;
      return 1;
    }
    default: {
      uint32_t w = static_cast<uint32_t>(static_cast<int32_t>((int64_t{v} - e->in->offset) >> 2));
      w0 |= (w & 0x7FFFF) << 12 | (w & 0x80000000u) | kL;
      w1 |= ((w >> 19) & 0x3FF) << 22;
      return 1;
    }
  }
}
}  // namespace

namespace {
// "$", the letter and one or two digits: the number, or -1. *leadingZero tells "$r05" apart.
int Numbered(const AsmNode* node, char letter, bool* leadingZero) {
  if (node == nullptr || node->kind != NODE_IDENTIFIER) return -1;
  const char* t = AsmNodeText(node);
  if (t[0] != '$' || t[1] != letter || !IsDigit(t[2])) return -1;
  *leadingZero = t[2] == '0' && t[3] != '\0';
  if (t[3] == '\0') return t[2] - '0';
  if (!IsDigit(t[3]) || t[4] != '\0') return -1;
  return (t[2] - '0') * 10 + (t[3] - '0');
}
}  // namespace

int AsmRegisterNumber(const AsmNode* node) {
  bool zero = false;
  int n = Numbered(node, 'r', &zero);
  return n <= 16 || zero ? n : -1;
}

int AsmSpecialRegister(const AsmNode* node) {
  bool zero = false;
  return Numbered(node, 's', &zero);
}

const AsmNode* AsmAfterOperand(const AsmNode* node) {
  if (node == nullptr) return nullptr;
  node = node->next;
  while (node != nullptr && node->kind == NODE_PLUS) node = node->next != nullptr ? node->next->next : nullptr;
  return node;
}

int AsmOperandD(AsmEncoding* e) {
  const AsmNode* op = e->op;
  if (op == nullptr) return AsmFail(e->line(), "destination register(d) is missing.\n");
  int r = AsmRegisterNumber(op);
  if (r < 0) return AsmFail(op->line, "destination register(d) is not a register\n");
  if (r > 15) return AsmFail(op->line, "Invalid register $r%d, ($r0 ~ $r16 registers are valid) \n", r);
  if (e->W0() & 0xF800) return CriticalAt(op->line, 2511);
  e->W0() |= static_cast<uint32_t>(r) << 11;
  e->op = op->next;
  return 1;
}

namespace {
// Where a source operand goes: its register field, register flag, and the field kind an
// immediate or label takes instead.
struct SourceField {
  char letter;
  int word;
  uint32_t shift;
  uint32_t busy;
  int critical;
  uint32_t kind;
};

int Source(AsmEncoding* e, const SourceField& f) {
  const AsmNode* op = e->op;
  if (op == nullptr) return AsmFail(e->line(), "operand '%c' is missing.\n", f.letter);
  int r = AsmRegisterNumber(op);
  if (r < 0) return AsmAddress(e, f.kind);
  uint32_t& word = e->in->words[f.word];
  if (word & f.busy) return CriticalAt(op->line, f.critical);
  // The register flag is the field's top bit: bit 23 for a, bit 31 for b and c.
  word |= (static_cast<uint32_t>(r) | 0x80u) << f.shift;
  if (f.word == 1) e->W0() |= kL;
  e->op = op->next;
  return 1;
}

const SourceField kNarrowA{'a', 0, 16, 0x00FF0000u, 2742, kFieldA8};
const SourceField kWideA{'a', 0, 16, 0x00FF0000u, 2742, kFieldAddress};
const SourceField kB{'b', 0, 24, 0xFF000000u, 2766, kFieldB8};
const SourceField kC{'c', 1, 24, 0xFF000000u, 2790, kFieldC8};
}  // namespace

int AsmOperandA(AsmEncoding* e, bool wide) { return Source(e, wide ? kWideA : kNarrowA); }
int AsmOperandB(AsmEncoding* e) { return Source(e, kB); }
int AsmOperandC(AsmEncoding* e) { return Source(e, kC); }

int AsmAddress(AsmEncoding* e, uint32_t kind) {
  const AsmNode* term = e->op;
  int line = term != nullptr ? term->line : e->line();
  uint32_t sum = 0;
  bool referred = false;
  for (; term != nullptr; term = term->next->next) {
    if (term->kind == NODE_INTEGER) {
      sum += static_cast<uint32_t>(AsmNodeInt(term));
    } else if (term->kind == NODE_IDENTIFIER) {
      AsmName* name = AsmFindScoped(AsmNodeText(term));
      if (name == nullptr) return AsmFail(term->line, "undefined identifier (%s)\n", AsmNodeText(term));
      AsmSymbol* symbol = name->symbol;
      if (symbol == nullptr) return AsmFail(term->line, "undefined label (%s)\n", AsmNodeText(term));
      int use = Accept(symbol, kind, term->line);
      if (use < 0) return -1;
      if (!FieldFree(e, kind)) return CriticalAt(term->line, static_cast<int>(kRules[kind].labelCheck));
      if (use == 0) {
        sum += static_cast<uint32_t>(symbol->value);
      } else {
        AsmReference* ref = AsmNew<AsmReference>(term->line);
        if (ref == nullptr) return -1;
        ref->operand = const_cast<AsmNode*>(term);
        ref->word = kind << 28 | (e->in->offset >> 2);
        AsmAppend(&symbol->references, ref);
        symbol->flags |= kSymbolReferred;
        referred = true;
        if (kind == kFieldImmediate16 || kind == kFieldC8 || kind == kFieldLongBranch) e->W0() |= kL;
      }
    } else {
      return AsmFail(term->line, "operand must be label or integer_offset or label+integer_offset\n");
    }
    if (term->next == nullptr || term->next->kind != NODE_PLUS) break;
    if (term->next->next == nullptr) break;
  }
  e->op = AsmAfterOperand(e->op);
  if (!FieldFree(e, kind)) return CriticalAt(line, static_cast<int>(kRules[kind].valueCheck));
  return Encode(e, kind, static_cast<int32_t>(sum), referred, line);
}
