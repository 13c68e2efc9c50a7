// Register moves with swizzle, the move source shared with cvt, and the fixed sequences that
// reading a special register expands into.
#include <initializer_list>

#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Isa.h"

namespace {
// This is the value Swizzle returns for "sw3210", with the first selector in the low two bits: 3 |
// 2<<2 | 1<<4 | 0<<6 = 0x1B. It sits in bits 24 to 31 of word 0, and AsmSpecialExpansion treats
// any other top byte as swizzled.
constexpr uint32_t kDefaultSwizzle = 0x1B;  // selectors 3, 2, 1, 0

// "sw" and four selectors, the first three 0 to 3, the last 0 or 1: -1 when not a swizzle,
// -2 when a malformed one.
int Swizzle(const char* t) {
  // Text that does not start with "sw" gives -1, so the caller uses the default swizzle and leaves
  // the qualifier in place.
  if (t == nullptr || t[0] != 's' || t[1] != 'w') return -1;
  for (int i = 0; i < 4; ++i) {
    char c = t[2 + i];
    // A terminator falls below '0', so "sw12" returns -2 here without reading past its end. The
    // fourth selector may only be '0' or '1'.
    if (c < '0' || c > (i < 3 ? '3' : '1')) return -2;
  }
  if (t[6] != '\0') return -2;
  // The first selector goes in the low bits. For example, "sw0123" gives 0 | 1<<2 | 2<<4 | 3<<6 =
  // 0xE4.
  return (t[2] - '0') | (t[3] - '0') << 2 | (t[4] - '0') << 4 | (t[5] - '0') << 6;
}

// The size is in bytes, four per word. The largest list passed in this file has ten words.
void Put(AsmInstruction* in, std::initializer_list<uint32_t> words) {
  uint32_t n = 0;
  for (uint32_t w : words) in->words[n++] = w;
  in->size = 4 * n;
}
}  // namespace

int AsmMoveSource(AsmEncoding* e, uint32_t kind) {
  const AsmNode* op = e->op;
  if (op == nullptr) return AsmFail(e->line(), "operand 'a' is missing.\n");
  // An a field already set, or, with kL set, the wide or a7 bits of word 1, means another operand
  // took the field.
  if ((e->W0() & 0x00FF0000u) || ((e->W0() & kL) && (e->W1() & (kW1Wide | kW1A7)))) {
    return AsmFail(op->line, "critical error(%d)\n", 2815);
  }
  int r = AsmRegisterNumber(op);
  int s = AsmSpecialRegister(op);
  if (r >= 0) {
    e->W0() |= static_cast<uint32_t>(r) << 16 | kARegister;
  } else if (s >= 0) {
    // kL, kARegister and kW1A7 together are the mark that AsmSpecialExpansion checks for.
    e->W0() |= static_cast<uint32_t>(s) << 16 | kARegister | kL;
    e->W1() |= kW1A7;
  } else {
    // AsmAddress advances e->op itself.
    return AsmAddress(e, kind);
  }
  e->op = op->next;
  return 1;
}

int AsmSpecialExpansion(AsmEncoding* e, bool conversion) {
  AsmInstruction* in = e->in;
  uint32_t w0 = in->words[0], w1 = in->words[1];
  // All three marks are needed, because an 8-bit immediate with its high bit set also has kL and
  // kW1A7 but not kARegister.
  if (!(w0 & kL) || !(w0 & kARegister) || !(w1 & kW1A7)) return 1;
  uint32_t n = (w0 >> 16) & 0x7F;
  // d is the destination. D keeps it at bit 11 and E moves it into the a field at bit 16; for d =
  // 5, D is 0x2800 and E is 0x50000.
  uint32_t d = (w0 >> 11) & 0x1F, D = d << 11, E = d << 16, S = w0 & 2, T = w0 & 0x700;
  bool swizzled = (w0 >> 24) != kDefaultSwizzle;
  switch (n) {
    // $s1 only has its a-field number replaced by 2, and it stays a single instruction.
    case 1: in->words[0] = (w0 & ~0x007F0000u) | 2u << 16; return 1;
    case 2:
    case 3:
      if (!conversion && swizzled) return -1;  // the sequence reads all four selectors
      // This writes ten words, so size becomes 40 and later offsets move by 40. $s2 and $s3 differ
      // only in three constants.
      Put(in, {S | D | 0x1B800581, 0x400, D | E | (n == 2 ? 0x0180053Fu : 0x0280053Fu), 0x08B50000,
               S | D | (n == 2 ? 0x1B820581u : 0x3B820581u), n == 2 ? 0x400u : 0x01000400u, D | d << 24 | 0x80010503,
               0x2A, T | 0x0080008B | D | E, 0x03000000});
      return 1;
    // $s4 fails with the reported error.
    case 4: return AsmFail(e->line(), "gl_FrontFacing($s4) is not implemented yet\n");
    case 5:
      if (conversion) {
        // If word 1 holds more than the special-register flag, that word becomes a seventh word
        // (28 bytes). Otherwise six words are written, and bit 0 of word 0 is cleared in the last
        // one.
        uint32_t rest = w1 & ~kW1A7;
        if (rest != 0) {
          Put(in, {S | D | 0x1B800581, 0x400, D | E | 0x0380053F, 0x08000000, D | E | 0x0480051A,
                   (w0 & 0xFF80FFFF) | 2 | E, rest});
        } else {
          Put(in, {S | D | 0x1B800581, 0x400, D | E | 0x0380053F, 0x08000000, D | E | 0x0480051A,
                   (w0 & 0xFF80FFFE) | 2 | E});
        }
      } else if (!swizzled) {
        // This is the original pair with its a field cleared, followed by two fixed words, for 20
        // bytes.
        Put(in, {w0 & 0xFF80FFFF, w1, D | E | 0x0380053F, 0x08000000, D | E | 0x0480051A});
      } else {
        // The first word takes the default swizzle. The sixth word brings back the original
        // swizzle byte, with the destination in both the d and a fields.
        Put(in, {(w0 & 0x0080FFFF) | 0x1B000000, w1, D | E | 0x0380053F, 0x08000000, D | E | 0x0480051A,
                 (w0 & 0xFF000000) | 0x00800582 | E | D});
      }
      return 1;
    // Other special registers keep the one encoded instruction.
    default: return 1;
  }
}

int AsmEncodeMov(int phase, AsmInstruction* in) {
  // Only the encode phase does any work; every other phase succeeds without change.
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x80);
  int dtype;
  // A type suffix is optional, but when one is given it must be .u32.
  if (AsmTakeCode(&e, kDataTypes, 8, &dtype) == 1 && dtype != kTypeU32) {
    return AsmFail(in->node->line, "data type must be .u32: mov[.swizzle][.cond][.stall]\n");
  }
  e.W0() = 0x580;
  int swizzle = Swizzle(AsmQualifierText(e.q));
  if (swizzle == -2) return AsmFail(e.q->line, "Invalid swizzle\n");
  // A qualifier is consumed only if it parsed as a swizzle.
  if (swizzle >= 0) e.q = e.q->next;
  e.W0() |= static_cast<uint32_t>(swizzle >= 0 ? swizzle : kDefaultSwizzle) << 24;
  if (AsmTrailingQualifiers(&e, kTakeCond | kTakeStall, "mov[.swizzle][.cond][.stall]") < 0) return -1;
  if (AsmOperandD(&e) < 0 || AsmMoveSource(&e, kFieldMemoryAddress) < 0) return -1;
  AsmFinish(&e);
  // The expansion runs last, with conversion false.
  return AsmSpecialExpansion(&e, false);
}
