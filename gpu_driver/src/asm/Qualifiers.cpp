// Qualifier parsing of the instruction encoders: each step takes the next qualifier when it
// matches and leaves it for the next step otherwise.
#include <cstdio>
#include <cstring>

#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Isa.h"

namespace {
// Instructions with both bits 6 and 7 of word 0 set carry their condition in word 0, not word 1.
bool IsFlowControl(uint32_t w0) { return (w0 & 0xC0) == 0xC0; }
bool Digit03(char c) { return c >= '0' && c <= '3'; }
}  // namespace

// Clears every word, puts the base in word 0 and starts at one word, then points the cursor at the
// first qualifier and the first operand.
AsmEncoding AsmBegin(AsmInstruction* in, uint32_t base) {
  for (uint32_t& w : in->words) w = 0;
  in->words[0] = base;
  in->size = 4;
  return AsmEncoding{in, AsmNodeText(AsmMnemonic(in)), AsmFirstQualifier(in), AsmFirstOperand(in)};
}

int AsmFinish(AsmEncoding* e) {
  // Any bit in word 1 forces kL, and the size follows kL alone, so a step that sets kL without
  // word 1 bits still gives 8 bytes.
  if (e->W1() != 0) e->W0() |= kL;
  e->in->size = (e->W0() & kL) ? 8 : 4;
  return 1;
}

const char* AsmQualifierText(const AsmNode* q) {
  // Only suffix nodes count as qualifiers; for anything else the null result makes AsmLookup find
  // nothing.
  return q != nullptr && q->kind == NODE_SUFFIX ? AsmNodeText(q) : nullptr;
}

// Consumes the qualifier only on a match; returns 0 and leaves it in place otherwise.
int AsmTakeCode(AsmEncoding* e, const AsmCode* rows, size_t count, int* code) {
  const AsmCode* row = AsmLookup(rows, count, AsmQualifierText(e->q));
  if (row == nullptr) return 0;
  *code = row->code;
  e->q = e->q->next;
  return 1;
}

int AsmTakeRequired(AsmEncoding* e, const AsmCode* rows, size_t count, int* code, const char* message) {
  if (AsmTakeCode(e, rows, count, code) == 1) return 1;
  // Reports at the qualifier's line when there is one, else at the instruction's line, and passes
  // AsmFail's result back.
  return AsmFail(e->q != nullptr ? e->q->line : e->line(), "%s\n", message);
}

int AsmTakeWord(AsmEncoding* e, const char* word) {
  const char* text = AsmQualifierText(e->q);
  if (text == nullptr || std::strcmp(text, word) != 0) return 0;
  e->q = e->q->next;
  return 1;
}

int AsmPredicateNumber(const char* text) {
  // Accepts exactly p0 to p3; "p4" and "p01" give -1.
  if (text == nullptr || text[0] != 'p' || !Digit03(text[1]) || text[2] != '\0') return -1;
  return text[1] - '0';
}

int AsmTakeCond(AsmEncoding* e) {
  const char* t = AsmQualifierText(e->q);
  if (t == nullptr) return 0;
  int code;
  // "p" forms give even codes and "n" forms odd ones: p0 gives 8, p3 gives 14, and "np2" gives 13,
  // since the second character is not checked.
  if (t[0] == 'p' && Digit03(t[1]) && t[2] == '\0') {
    code = 8 + 2 * (t[1] - '0');
  } else if (t[0] == 'n' && t[1] != '\0' && Digit03(t[2]) && t[3] == '\0') {
    code = 9 + 2 * (t[2] - '0');
  } else {
    return 0;
  }
  if (IsFlowControl(e->W0())) {
    e->W0() |= static_cast<uint32_t>(code) << 8;
  } else {
    e->W1() |= static_cast<uint32_t>(code) << 2;
    e->W0() |= kL;
  }
  e->q = e->q->next;
  return 1;
}

int AsmTakePred(AsmEncoding* e) {
  const char* t = AsmQualifierText(e->q);
  // Only the form "pN_" followed by a name from kConditions matches.
  if (t == nullptr || t[0] != 'p' || !Digit03(t[1]) || t[2] != '_') return 0;
  const AsmCode* row = AsmLookup(kConditions, t + 3);
  if (row == nullptr) return 0;
  // Joins the condition code, bit 7 and the predicate number times 32; p2 with code 3 gives 0xC3,
  // which is stored in bits 16 to 23 of word 1.
  uint32_t field = static_cast<uint32_t>(row->code) | 0x80 | static_cast<uint32_t>(t[1] - '0') * 32;
  e->W1() |= field << 16;
  e->W0() |= kL;
  e->q = e->q->next;
  return 1;
}

int AsmTakeModifier(AsmEncoding* e) {
  int code;
  // Only the first three rows of kModifiers are searched.
  if (AsmTakeCode(e, kModifiers, 3, &code) == 0) return 0;
  e->W1() |= static_cast<uint32_t>(code) << 8;
  e->W0() |= kL;
  return 1;
}

int AsmTakeStall(AsmEncoding* e) {
  if (AsmTakeWord(e, "stall") == 0) return 0;
  e->W0() |= kStallBit;
  return 1;
}

int AsmTakeNwe(AsmEncoding* e) {
  if (AsmTakeWord(e, "nwe") == 0) return 0;
  e->W1() |= kW1Nwe;
  e->W0() |= kL;
  return 1;
}

int AsmTrailingQualifiers(AsmEncoding* e, unsigned steps, const char* form) {
  // Each step is optional but the order is fixed, so ".stall.nwe" leaves nwe unconsumed and the
  // final check fails.
  if (steps & kTakeNwe) AsmTakeNwe(e);
  if (steps & kTakeCond) AsmTakeCond(e);
  if (steps & kTakePred) AsmTakePred(e);
  if (steps & kTakeModifier) AsmTakeModifier(e);
  if (steps & kTakeStall) AsmTakeStall(e);
  return AsmNoQualifierLeft(e, form);
}

int AsmNoQualifierLeft(AsmEncoding* e, const char* form) {
  if (e->q == nullptr) return 1;
  return AsmFail(e->q->line, "Check instruction qualifier: %s\n", form);
}

int AsmArithmeticQualifiers(AsmEncoding* e, AsmQualifierForm form) {
  int dtype;
  // The data type must come first and must be one of the eight rows of kDataTypes.
  if (AsmTakeCode(e, kDataTypes, 8, &dtype) == 0) {
    return AsmFail(e->q != nullptr ? e->q->line : e->line(), ".dtype is missing\n");
  }
  e->W0() |= static_cast<uint32_t>(dtype) << 8;
  if (form == kFormCarry) {
    int carry = AsmPredicateNumber(AsmQualifierText(e->q));
    if (carry < 0) return AsmFail(e->q != nullptr ? e->q->line : e->line(), ".carry is missing\n");
    e->q = e->q->next;
    e->W1() |= static_cast<uint32_t>(carry) << 24;
    // A p0 carry leaves word 1 untouched, so only p1 to p3 force the long form.
    if (carry != 0) e->W0() |= kL;
  }
  char message[64];
  const char* shape = form == kFormArithmetic ? "%s.dtype[.nwe][.cond][.pred][.mod][.stall]"
                      : form == kFormShift    ? "%s.dtype[.nwe][.cond][.pred][.stall]"
                                              : "%s.dtype.carry[.nwe][.cond][.pred][.mod][.stall]";
  // snprintf cuts the usage text to 64 bytes.
  std::snprintf(message, sizeof message, shape, e->mnemonic);
  // The shift form is the one form that takes no modifier.
  unsigned steps = kTakeNwe | kTakeCond | kTakePred | kTakeStall | (form != kFormShift ? kTakeModifier : 0u);
  // On success the data type code is returned, not 1.
  return AsmTrailingQualifiers(e, steps, message) < 0 ? -1 : dtype;
}
