// Shared steps of the instruction encoders: the word layout, qualifier parsing and the d, a, b
// and c operands with their address expressions.
#pragma once

#include <cstdint>

#include "asm/Object.h"
#include "asm/Records.h"
#include "asm/Table.h"

// Word 0 and word 1 fields.
enum : uint32_t {
  kL = 1u << 0,
  kStallBit = 1u << 1,
  kARegister = 1u << 23,
  kBRegister = 1u << 31,
  kW1Wide = 1u << 1,
  kW1Nwe = 1u << 6,
  kW1A7 = 1u << 10,  // bit 7 of an 8-bit a, or a special register
  kW1B7 = 1u << 11,
  kW1C7 = 1u << 12,
  kCRegister = 1u << 31,
};

// Qualifier tables.
extern const AsmCode kDataTypes[8];
extern const AsmCode kConditions[26];
extern const AsmCode kModifiers[3];
extern const AsmCode kStorageClasses[4];
enum { kTypeS32 = 4, kTypeU32 = 5, kTypeF32 = 7 };

// An encoding in progress: the instruction's words, its next qualifier and next operand.
struct AsmEncoding {
  AsmInstruction* in;
  const char* mnemonic;
  const AsmNode* q;   // next qualifier (suffix) node
  const AsmNode* op;  // next operand node
  uint32_t& W0() { return in->words[0]; }
  uint32_t& W1() { return in->words[1]; }
  int line() const { return in->node->line; }
};

AsmEncoding AsmBegin(AsmInstruction* in, uint32_t base);
// Sets L when word 1 holds anything, and the byte size from L.
int AsmFinish(AsmEncoding* e);

// Qualifier steps: 1 when the next qualifier was taken, 0 when it is left, -1 after reporting.
const char* AsmQualifierText(const AsmNode* q);  // null for anything but a suffix
int AsmTakeCode(AsmEncoding* e, const AsmCode* rows, size_t count, int* code);
// The same for a qualifier that must be there: fails with the message when it is not.
int AsmTakeRequired(AsmEncoding* e, const AsmCode* rows, size_t count, int* code, const char* message);
int AsmTakeWord(AsmEncoding* e, const char* word);
int AsmTakeCond(AsmEncoding* e);
int AsmTakePred(AsmEncoding* e);
int AsmTakeModifier(AsmEncoding* e);
int AsmTakeStall(AsmEncoding* e);
int AsmTakeNwe(AsmEncoding* e);
// "p0" to "p3" exactly: the number, or -1.
int AsmPredicateNumber(const char* text);
// Fails with "Check instruction qualifier: <form>" when a qualifier is left.
int AsmNoQualifierLeft(AsmEncoding* e, const char* form);
// The optional steps in their order ([nwe] [cond] [pred] [mod] [stall]), then nothing left.
enum AsmQualifierStep : unsigned { kTakeNwe = 1, kTakeCond = 2, kTakePred = 4, kTakeModifier = 8, kTakeStall = 16 };
int AsmTrailingQualifiers(AsmEncoding* e, unsigned steps, const char* form);
// The arithmetic, shift and carry forms: dtype (required), [carry], [nwe], [cond], [pred],
// [mod], [stall]. Returns the data type code or -1.
enum AsmQualifierForm { kFormArithmetic, kFormShift, kFormCarry };
int AsmArithmeticQualifiers(AsmEncoding* e, AsmQualifierForm form);

// Operand steps.
int AsmRegisterNumber(const AsmNode* node);           // "$r0".."$r16", else -1
int AsmSpecialRegister(const AsmNode* node);          // "$s" and one or two digits, else -1
const AsmNode* AsmAfterOperand(const AsmNode* node);  // skips an operand's '+' terms
int AsmOperandD(AsmEncoding* e);
int AsmOperandA(AsmEncoding* e, bool wide);
int AsmOperandB(AsmEncoding* e);
int AsmOperandC(AsmEncoding* e);
// An address expression (terms joined by '+') encoded as the field kind; the operand cursor
// moves past it.
int AsmAddress(AsmEncoding* e, uint32_t kind);
