// Memory instructions: load and store by storage class, with a load from global or local
// memory rewritten into an address computation and the access; and atomics.
#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Isa.h"

namespace {
// Atomic function names reuse the storage-class spellings and codes; the function code goes to bit
// 16 of word 1.
const AsmCode kAtomicFunctions[4] = {{"const", 3}, {"global", 0}, {"local", 1}, {"shared", 2}};

// The global and local storage classes (codes 0 and 1) take only 32-bit data.
bool WordType(int dtype) { return dtype == kTypeS32 || dtype == kTypeU32 || dtype == kTypeF32; }

int Offset(AsmEncoding* e) {
  if (e->op == nullptr) return AsmFail(0, "operand 'offset' is missing.\n");
  // Bits 12 and 16 to 20 of word 1 must still be clear before the 16-bit immediate is written.
  if (e->W1() & 0x001F1000u) return AsmFail(e->op->line, "critical error(%d)\n", 2848);
  return AsmAddress(e, kFieldImmediate16);
}

// add.s32.stall of the base and the offset into the loaded register, then the access itself.
void RewriteLoad(AsmInstruction* in) {
  uint32_t w0 = in->words[0];
  uint32_t w1 = (w0 & kL) ? in->words[1] : 0;
  if (w1 & kW1Wide) w1 &= 0x7F;
  // The offset is recovered from 15 bits at bit 16 of word 1, with kW1C7 as its sign; a field of
  // 0x7FFF with C7 set gives -1. r joins the d field with bits 13 to 15 of word 1, and b is the
  // top byte of word 0.
  int32_t o = static_cast<int32_t>((w1 >> 16) & 0x7FFF);
  if (w1 & kW1C7) o |= static_cast<int32_t>(0xFFFF8000u);
  uint32_t r = ((w1 >> 8) & 0xE0) | ((w0 >> 11) & 0x1F);
  uint32_t b = w0 >> 24;
  // With kW1B7 set, b is folded into the offset as a constant from 128 to 255, and the add uses 0
  // for b. A b of 5 adds 133 to o.
  if (w1 & kW1B7) {
    b |= 0x80;
    o += static_cast<int32_t>(b);
    b = 0;
  }
  uint32_t u = static_cast<uint32_t>(o);
  uint32_t n = 0;
  // The add holds the low 7 offset bits inline, and a larger or negative offset puts the rest in
  // word 1. An offset of 200 gives 72 inline and 128 in word 1.
  uint32_t add = r << 11 | 0x402 | b << 24 | (u & 0x7F) << 16;
  if (u & ~0x7Fu) {
    in->words[n++] = add | kL;
    in->words[n++] = (u & 0xFFFFFF80u) | 2;
  } else {
    in->words[n++] = add;
  }
  // The access reads through r and writes r. When the low 10 bits of word 1, which include the
  // storage class at bit 8, are nonzero, they follow in a second word.
  if ((w1 & 0x3FF) == 0) {
    in->words[n++] = 0x800005BAu | r << 11 | r << 24;
  } else {
    in->words[n++] = 0x800005BBu | r << 11 | r << 24;
    in->words[n++] = w1 & 0x3FF;
  }
  // The size ranges from 2 to 4 words, which is 8 to 16 bytes.
  in->size = 4 * n;
}

int Access(int phase, AsmInstruction* in, bool load) {
  if (phase != kPhaseEncode) return 1;
  const char* form = load ? "load.storage[.cond][.stall]" : "store.storage[.cond][.stall]";
  AsmEncoding e = AsmBegin(in, load ? 0xB0 : 0xB4);
  // dtype defaults to u32 when the first qualifier is not a data type, so a plain "load.global"
  // passes the 32-bit check.
  int dtype = kTypeU32, storage;
  if (AsmTakeCode(&e, kDataTypes, 8, &dtype) == 1) {
    e.W0() |= static_cast<uint32_t>(dtype) << 8;
  } else {
    e.W0() |= static_cast<uint32_t>(kTypeU32) << 8;
  }
  if (AsmTakeCode(&e, kStorageClasses, 4, &storage) == 0) {
    return AsmFail(e.q != nullptr ? e.q->line : in->node->line,
                   load ? ".storage is missing : %s\n" : ".storage is missing: %s\n", form);
  }
  e.W1() |= static_cast<uint32_t>(storage) << 8;
  // Global (code 0) leaves word 1 free of storage bits; any other class sets L.
  if (storage != 0) e.W0() |= kL;
  if (storage <= 1 && !WordType(dtype)) {
    return AsmFail(in->node->line, ".dtype for global/local must be one of {s32,u32,f32}\n");
  }
  if (AsmTrailingQualifiers(&e, kTakeCond | kTakeStall, form) < 0) return -1;
  if (load) {
    // A load reads d, b and the offset. A store reads b and the offset, then its value register
    // into bits 16 to 23 of word 0 with kARegister set.
    if (AsmOperandD(&e) < 0 || AsmOperandB(&e) < 0 || Offset(&e) < 0) return -1;
  } else {
    if (AsmOperandB(&e) < 0 || Offset(&e) < 0) return -1;
    int r = AsmRegisterNumber(e.op);
    if (e.op == nullptr) return AsmFail(0, "operand 'a' is missing.\n");
    if (r < 0) return AsmFail(e.op->line, "operand 'a' should be a register\n");
    // The a field of word 0 must still be empty at this point.
    if (e.W0() & 0x00FF0000u) return AsmFail(e.op->line, "critical error(%d)\n", 2908);
    e.W0() |= static_cast<uint32_t>(r) << 16 | kARegister;
    e.op = e.op->next;
    // A store that already uses word 1 also sets the nwe bit.
    if (e.W0() & kL) e.W1() |= kW1Nwe;
  }
  AsmFinish(&e);
  // Only global and local loads are rewritten. This comes after AsmFinish so that L shows whether
  // word 1 exists.
  if (load && storage <= 1) RewriteLoad(in);
  return 1;
}
}  // namespace

int AsmEncodeLoad(int phase, AsmInstruction* in) { return Access(phase, in, true); }
int AsmEncodeStore(int phase, AsmInstruction* in) { return Access(phase, in, false); }

int AsmEncodeAtomic(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  static const char kForm[] = "atomic.func.storage[.cond][.stall]";
  AsmEncoding e = AsmBegin(in, 0x5B8);
  int function, storage;
  if (AsmTakeRequired(&e, kAtomicFunctions, 4, &function, ".func is missing: atomic.func.storage[.cond][.stall]") < 0) {
    return -1;
  }
  e.W1() |= static_cast<uint32_t>(function) << 16;
  if (AsmTakeRequired(&e, kStorageClasses, 4, &storage, ".storage is missing: atomic.func.storage[.cond][.stall]") <
      0) {
    return -1;
  }
  e.W1() |= static_cast<uint32_t>(storage) << 8;
  if (AsmTrailingQualifiers(&e, kTakeCond | kTakeStall, kForm) < 0) return -1;
  // atomic reads d, a, b and c in that order.
  if (AsmOperandD(&e) < 0 || AsmOperandA(&e, false) < 0 || AsmOperandB(&e) < 0 || AsmOperandC(&e) < 0) return -1;
  return AsmFinish(&e);
}
