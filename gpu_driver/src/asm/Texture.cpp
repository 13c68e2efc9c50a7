// Texture sampling and level of detail, varying interpolation and the two I/O ports.
#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Isa.h"

namespace {
// The rows are sorted by name, as the binary search of AsmLookup needs.
const AsmCode kTextureFunctions[3] = {{"bias", 0}, {"combine", 3}, {"lod", 1}};

// Only a condition and a stall may follow the main qualifier.
int CondStall(AsmEncoding* e, const char* form) { return AsmTrailingQualifiers(e, kTakeCond | kTakeStall, form); }
}  // namespace

int AsmEncodeTex(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0xA0);
  if (e.q != nullptr) {
    int function;
    // When any qualifier is present, the first one must be a function: "tex.stall" fails with
    // ".func is missing".
    if (AsmTakeRequired(&e, kTextureFunctions, 3, &function, ".func is missing: tex.func[.cond][.stall]") < 0)
      return -1;
    e.W1() |= static_cast<uint32_t>(function) << 21;
    // Code 0 adds no word 1 bits, so only the other functions force the long form.
    if (function != 0) e.W0() |= kL;
  }
  if (CondStall(&e, "tex.func[.cond][.stall]") < 0) return -1;
  if (e.op == nullptr) return AsmFail(0, "Sampler is missing.\n");
  // Refused when kW1Wide or any of bits 16 to 20 of word 1 is already set before the sampler
  // address is placed.
  if (e.W1() & (kW1Wide | 0x001F0000u)) return AsmFail(e.op->line, "critical error(%d)\n", 2893);
  if (AsmAddress(&e, kFieldImmediate16) < 0) return -1;
  if (AsmOperandD(&e) < 0 || AsmOperandA(&e, false) < 0 || AsmOperandB(&e) < 0) return -1;
  // Operands go d, a, b, then an optional c.
  if (e.op != nullptr && AsmOperandC(&e) < 0) return -1;
  return AsmFinish(&e);
}

int AsmEncodeLod(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x5A4);
  // lod encodes only operand a.
  if (CondStall(&e, "lod[.cond][.stall]") < 0 || AsmOperandA(&e, false) < 0) return -1;
  return AsmFinish(&e);
}

int AsmEncodeIntp(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x790);
  if (CondStall(&e, "intp[.cond][.stall]") < 0) return -1;
  // The source: a varying plus a byte offset in field c, turned into the interpolator's form.
  if (e.op == nullptr) return AsmFail(e.line(), "operand 'c' is missing.\n");
  if (AsmAddress(&e, kFieldC8) < 0) return -1;
  uint32_t c = e.W1() >> 24;
  // Keeps bits 5 and 6 of the top byte and halves its low five bits; 0x26 becomes 0x23.
  c = (c & 0x60) | ((c & 0x1F) >> 1);
  // The mask clears bit 12 as well as the old top byte.
  e.W1() = (e.W1() & 0x00FFEFFFu) | c << 24;
  if (AsmOperandD(&e) < 0) return -1;
  if (e.op != nullptr) {
    // The optional second operand may be a register, which is placed in word 0's top byte with
    // kBRegister, or an integer, which is skipped unencoded.
    int r = AsmRegisterNumber(e.op);
    if (r >= 0) {
      // Refused when word 0's top byte is already occupied.
      if (e.W0() & 0xFF000000u) return AsmFail(e.op->line, "critical error(%d)\n", 2864);
      e.W0() |= static_cast<uint32_t>(r) << 24 | kBRegister;
    } else if (e.op->kind != NODE_INTEGER) {
      return -1;
    }
    e.op = e.op->next;
  }
  if (e.op != nullptr && AsmOperandA(&e, false) < 0) return -1;
  return AsmFinish(&e);
}

int AsmEncodeIop(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0x5BC);
  if (CondStall(&e, "iop[.cond][.stall]") < 0) return -1;
  if (e.op == nullptr || e.op->kind != NODE_INTEGER) {
    return AsmFail(e.op != nullptr ? e.op->line : e.line(), "portnumber is missing: iop portnumber,a,b,c\n");
  }
  int32_t port = AsmNodeInt(e.op);
  // The port must be an integer literal 0 or 1; it goes to bit 16 of word 1.
  if (port != 0 && port != 1) return AsmFail(e.op->line, "Invalid portnumber: iop\n");
  e.W1() |= static_cast<uint32_t>(port) << 16;
  e.op = e.op->next;
  if (AsmOperandA(&e, false) < 0 || AsmOperandB(&e) < 0 || AsmOperandC(&e) < 0) return -1;
  return AsmFinish(&e);
}
