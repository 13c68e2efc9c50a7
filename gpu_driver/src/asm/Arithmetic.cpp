// Arithmetic, shift and carry instructions: one table row per mnemonic gives its base word,
// qualifier form, data types and operands.
#include <cstring>

#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Isa.h"

namespace {
// Masks of data type codes, tested as bit (1 << dtype); for example dtype 4 passes a row only if
// its mask has 0x10 set.
enum : uint8_t { kAll = 0xFF, kSmallAndFloat = 0xCF, kIntegerTypes = 0x3F, kWord = 0x30 };

// One row per mnemonic; the encoder finds the row by name and takes from it the base word, the
// qualifier form, the type check and which operands to encode.
struct ArithmeticRow {
  const char* name;
  uint32_t base;
  AsmQualifierForm form;
  uint8_t types;        // bit per data type code
  // Printed only in the type error; rows whose mask is kAll leave it null.
  const char* allowed;  // the message's list
  bool c;               // takes a third source
  // Passed to AsmOperandA as its wide flag; add ignores it, since AddSources always asks for the
  // wide form.
  bool wideA;
};

const ArithmeticRow kArithmeticRows[] = {
    {"add", 0x00, kFormArithmetic, kAll, nullptr, false, true},
    {"sub", 0x04, kFormArithmetic, kAll, nullptr, false, true},
    {"mul", 0x08, kFormArithmetic, kSmallAndFloat, "{s8,u8,s16,u16,f16,f32}", false, true},
    {"mad", 0x0C, kFormArithmetic, kSmallAndFloat, "{s8,u8,s16,u16,f16,f32}", true, false},
    {"addc", 0x10, kFormCarry, kIntegerTypes, "{s8,u8,s16,u16,s32,u32}", false, false},
    {"subc", 0x14, kFormCarry, kIntegerTypes, "{s8,u8,s16,u16,s32,u32}", false, false},
    {"mul24l", 0x18, kFormArithmetic, kWord, "{s32,u32}", false, true},
    {"mul24h", 0x1C, kFormArithmetic, kWord, "{s32,u32}", false, true},
    {"mad24l", 0x20, kFormArithmetic, kWord, "{s32,u32}", true, false},
    {"mad24h", 0x24, kFormArithmetic, kWord, "{s32,u32}", true, false},
    {"min", 0x2C, kFormArithmetic, kAll, nullptr, false, true},
    {"max", 0x30, kFormArithmetic, kAll, nullptr, false, true},
    {"shl", 0x34, kFormShift, kWord, "{s32,u32}", false, true},
    {"shr", 0x38, kFormShift, kWord, "{s32,u32}", false, true},
};

// Linear strcmp search, so rows need no order; an unknown name gives null.
const ArithmeticRow* RowOf(const char* name) {
  for (const ArithmeticRow& row : kArithmeticRows) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// add puts a register first source in b, so a constant second source may use the wide a.
int AddSources(AsmEncoding* e) {
  // A first source that is not a register keeps the plain order: A in its wide form, then B.
  if (AsmRegisterNumber(e->op) < 0) {
    if (AsmOperandA(e, true) < 0) return -1;
    return AsmOperandB(e);
  }
  // With a register first, step past it so the second source is encoded into A, then rewind to
  // encode the first into B, and leave op after both; for sources r2, 5 the constant 5 lands in
  // the wide A and r2 in B.
  const AsmNode* first = e->op;
  e->op = AsmAfterOperand(first);
  if (AsmOperandA(e, true) < 0) return -1;
  const AsmNode* rest = e->op;
  e->op = first;
  if (AsmOperandB(e) < 0) return -1;
  e->op = rest;
  return 1;
}
}  // namespace

int AsmEncodeArithmetic(int phase, AsmInstruction* in) {
  // Every other phase succeeds without work, so the row lookup and operand parsing happen once.
  if (phase != kPhaseEncode) return 1;
  const ArithmeticRow* row = RowOf(AsmNodeText(AsmMnemonic(in)));
  AsmEncoding e = AsmBegin(in, row->base);
  // Kept before the qualifiers are consumed so a type error reports the qualifier's line.
  const AsmNode* typeNode = e.q;
  int dtype = AsmArithmeticQualifiers(&e, row->form);
  if (dtype < 0) return -1;
  if (!(row->types & (1u << dtype))) {
    return AsmFail(typeNode->line, "%s.dtype must be one of %s\n", row->name, row->allowed);
  }
  if (AsmOperandD(&e) < 0) return -1;
  // Base 0x00 is the add row, the only one whose sources may swap.
  if (row->base == 0x00) {
    if (AddSources(&e) < 0) return -1;
  } else if (AsmOperandA(&e, row->wideA) < 0 || AsmOperandB(&e) < 0) {
    return -1;
  }
  if (row->c && AsmOperandC(&e) < 0) return -1;
  return AsmFinish(&e);
}
