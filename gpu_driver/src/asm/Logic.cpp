// Logic, pack, conversion, special-function and predicate-to-integer instructions.
#include <cstdlib>
#include <cstring>

#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Isa.h"

namespace {
// Logic operations: the 4-bit truth table, bit (2 * b + a) holding the result for a and b.
const AsmCode kLogicOps[13] = {{"and", 8},  {"andn", 2}, {"clr", 0}, {"nand", 7}, {"nandn", 13},
                               {"nor", 1},  {"norn", 4}, {"not", 5}, {"or", 14},  {"orn", 11},
                               {"set", 15}, {"xnor", 9}, {"xor", 6}};
// Codes 0 to 3 select a byte and 4 to 5 select a short. AsmEncodePack reads a b operand only for
// the short selectors.
const AsmCode kPackTypes[6] = {{"byte0", 0}, {"byte1", 1}, {"byte2", 2}, {"byte3", 3}, {"short0", 4}, {"short1", 5}};
// The function code goes to bit 24 of word 0. Only rcp, code 0, can be expanded by AsmEncodeSf.
const AsmCode kSpecialFunctions[4] = {{"log2", 3}, {"pow2", 2}, {"rcp", 0}, {"rsqrt", 1}};
// Codes 4 to 7 are the i-suffixed forms of codes 0 to 3. cvt places the code at bit 24 of word 0.
const AsmCode kRoundings[8] = {{"rm", 1}, {"rmi", 5}, {"rn", 0}, {"rni", 4},
                               {"rp", 2}, {"rpi", 6}, {"rz", 3}, {"rzi", 7}};

// Errors point at the line of the next qualifier, or at the instruction's line when none is left.
int LineOf(const AsmEncoding& e) { return e.q != nullptr ? e.q->line : e.in->node->line; }

// The reciprocal becomes three words: a shift by 9 setting predicate 2 when the source is zero,
// the reciprocal itself, and an add of 1 under that predicate.
void ExpandReciprocal(AsmInstruction* in) {
  // d is the 5-bit field at bits 11 to 15 of word 0, and bits 13 to 15 of word 1 supply its high
  // bits. With d 3 and bit 13 of word 1 set, r is 35.
  uint32_t w0 = in->words[0], w1 = in->words[1];
  uint32_t d = (w0 >> 11) & 0x1F;
  uint32_t r = ((w1 >> 8) & 0xE0) | d;
  uint32_t n = 0;
  // The first pair keeps the a field (bits 16 to 23) of word 0 and a masked part of word 1, so it
  // reads the same source as the reciprocal.
  in->words[n++] = 0x09000537 | (w0 & 0xFF0000);
  in->words[n++] = (w1 & 0xFCBF) | 0xD40040;
  // The reciprocal keeps its own words with the stall bit forced on. Its word 1 is copied only
  // when L shows that it exists.
  in->words[n++] = w0 | 2;
  if (w0 & kL) in->words[n++] = w1;
  // The add writes the original destination and reads r in its a field. At 4 bytes a word, the
  // result is 24 bytes when the reciprocal had word 1 and 20 without it.
  in->words[n++] = 0x01800503 | (w0 & 0xF800) | (r << 16);
  in->words[n++] = (w1 & 0xE0C0) | 0x30;
  in->size = 4 * n;
}
}  // namespace

int AsmEncodeLogic(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x53C);
  int op;
  if (AsmTakeRequired(&e, kLogicOps, 13, &op, ".logicop is missing") < 0) return -1;
  // The truth table goes to bits 24 to 27 of word 1. "and" is 8, which sets only bit 3 = 2 * 1 +
  // 1, so the result is true only when a and b are both true. A nonzero op sets L; clr leaves L to
  // the other fields.
  e.W1() |= static_cast<uint32_t>(op) << 24;
  if (op != 0) e.W0() |= kL;
  if (AsmTrailingQualifiers(&e, kTakeNwe | kTakeCond | kTakePred | kTakeStall,
                            "logic.logicop[.nwe][.cond][.pred][.stall]") < 0) {
    return -1;
  }
  if (AsmOperandD(&e) < 0) return -1;
  // clr and set read only d, "not" (code 5) reads d and a, and every other op reads d, a and b.
  bool none = op == 0 || op == 15;  // clr, set
  if (!none && AsmOperandA(&e, false) < 0) return -1;
  if (!none && op != 5 && AsmOperandB(&e) < 0) return -1;  // not takes one source
  return AsmFinish(&e);
}

int AsmEncodePack(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x84);
  int type;
  if (AsmTakeRequired(&e, kPackTypes, 6, &type, ".type is missing: pack.type[.nwe][.cond][.pred][.stall]") < 0) {
    return -1;
  }
  // The selector goes to bit 8 of word 0.
  e.W0() |= static_cast<uint32_t>(type) << 8;
  if (AsmTrailingQualifiers(&e, kTakeNwe | kTakeCond | kTakePred | kTakeStall,
                            "pack.type[.nwe][.cond][.pred][.stall]") < 0) {
    return -1;
  }
  if (AsmOperandD(&e) < 0 || AsmOperandA(&e, true) < 0) return -1;
  // short0 and short1 (codes 4 and 5) also read a b source.
  if (type >= 4 && AsmOperandB(&e) < 0) return -1;
  return AsmFinish(&e);
}

int AsmEncodeCvt(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  static const char kForm[] = "cvt.dtype.atype[.cond][.mod][.round][.normalize][.stall]";
  AsmEncoding e = AsmBegin(in, 0x88);
  int dtype, atype, rounding;
  if (AsmTakeRequired(&e, kDataTypes, 8, &dtype,
                      ".dtype is missing: cvt.dtype.atype[.cond][.mod][.round][.normalize][.stall]") < 0)
    return -1;
  // dtype goes to word 0 from bit 8, and atype to word 1 from bit 24. A nonzero atype sets L; s8
  // (code 0) leaves L to the other fields.
  e.W0() |= static_cast<uint32_t>(dtype) << 8;
  if (AsmTakeRequired(&e, kDataTypes, 8, &atype,
                      ".atype is missing: cvt.dtype.atype[.cond][.mod][.round][.normalize][.stall]") < 0)
    return -1;
  e.W1() |= static_cast<uint32_t>(atype) << 24;
  if (atype != 0) e.W0() |= kL;
  // Each optional step takes a qualifier only when it matches at its turn, so one given out of
  // this order stays and is reported by AsmNoQualifierLeft.
  AsmTakeCond(&e);
  AsmTakeModifier(&e);
  if (AsmTakeCode(&e, kRoundings, 8, &rounding) == 1) e.W0() |= static_cast<uint32_t>(rounding) << 24;
  if (AsmTakeWord(&e, "normalize") == 1) e.W0() |= 1u << 29;
  AsmTakeStall(&e);
  if (AsmNoQualifierLeft(&e, kForm) < 0) return -1;
  // The source is read through AsmMoveSource with an 8-bit a field. After the words are finished,
  // a special-register source may expand in conversion mode.
  if (AsmOperandD(&e) < 0 || AsmMoveSource(&e, kFieldA8) < 0) return -1;
  AsmFinish(&e);
  return AsmSpecialExpansion(&e, true);
}

int AsmEncodeSf(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x794);
  int function;
  if (AsmTakeRequired(&e, kSpecialFunctions, 4, &function, ".func is missing: sfu.func[.cond][.stall]") < 0) return -1;
  e.W0() |= static_cast<uint32_t>(function) << 24;
  if (AsmTrailingQualifiers(&e, kTakeCond | kTakeStall, "sfu.func[.cond][.stall]") < 0) return -1;
  if (AsmOperandD(&e) < 0) return -1;
  // This is checked before AsmOperandA moves the cursor past the source. Only a general-register
  // source can lead to the expansion.
  bool registerSource = AsmRegisterNumber(e.op) >= 0;
  if (AsmOperandA(&e, true) < 0) return -1;
  AsmFinish(&e);
  // Word 1 counts only when L is set, and in wide form only its low 7 bits are looked at.
  // Expansion happens only for rcp from a register with bit 5 of word 1 clear.
  uint32_t w1 = (e.W0() & kL) ? e.W1() : 0;
  if (w1 & kW1Wide) w1 &= 0x7F;
  if (function == 0 && registerSource && !(w1 & (1u << 5))) ExpandReciprocal(in);
  return 1;
}

int AsmEncodeB2i(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  static const char kForm[] = "b2i.predreg.bitnumber[.cond][.stall]";
  AsmEncoding e = AsmBegin(in, 0x58C);
  // The first qualifier must be p0 to p3. ".p2" puts 2 at bit 24 of word 1; p1 to p3 also set L.
  int predicate = AsmPredicateNumber(AsmQualifierText(e.q));
  if (predicate < 0) return AsmFail(LineOf(e), ".predreg is missing: %s\n", kForm);
  e.q = e.q->next;
  e.W1() |= static_cast<uint32_t>(predicate) << 24;
  if (predicate != 0) e.W0() |= kL;
  // The bit number is written as a qualifier "b" and 0 to 31 (".b7"): a lone number cannot
  // follow a '.' in the language.
  const char* t = AsmQualifierText(e.q);
  char* end = nullptr;
  // ".b7" puts 7 at bit 24 of word 0. ".b" fails because no digit follows, ".b7x" fails because
  // text is left after the number, and ".b32" fails because it is out of range.
  long bit = t != nullptr && t[0] == 'b' && t[1] >= '0' && t[1] <= '9' ? std::strtol(t + 1, &end, 10) : -1;
  if (bit < 0 || bit > 31 || end == nullptr || *end != '\0')
    return AsmFail(LineOf(e), ".bitnumber is missing: %s\n", kForm);
  e.q = e.q->next;
  e.W0() |= static_cast<uint32_t>(bit) << 24;
  // b2i reads only a destination operand.
  if (AsmTrailingQualifiers(&e, kTakeCond | kTakeStall, kForm) < 0 || AsmOperandD(&e) < 0) return -1;
  return AsmFinish(&e);
}
