// Flow-control instructions: program end, no-operation and synchronisation, branches, fork and
// join. Branch and fork targets are resolved once every text label has its offset.
#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Isa.h"

namespace {
// One word whose only qualifier may be ".stall" (only the first one is looked at).
int StallOnly(AsmInstruction* in, uint32_t base, const char* form) {
  AsmEncoding e = AsmBegin(in, base);
  if (e.q == nullptr) return 1;
  if (AsmTakeStall(&e) == 0) return AsmFail(e.q->line, "Check instruction qualifier: %s\n", form);
  return 1;
}

// The one target of a branch or fork: a label or an integer, no '+' terms.
int Target(AsmInstruction* in, const char* missing, const char* tooMany) {
  AsmEncoding e{in, AsmNodeText(AsmMnemonic(in)), nullptr, AsmFirstOperand(in)};
  if (e.op == nullptr) return AsmFail(0, "%s\n", missing);
  if (e.op->next != nullptr) return AsmFail(e.op->line, "%s\n", tooMany);
  if (AsmAddress(&e, kFieldBranch) < 0) return -1;
  in->size = (in->words[0] & kL) ? 8 : 4;
  return 1;
}
}  // namespace

int AsmEncodeEnd(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  AsmEncoding e = AsmBegin(in, 0xCE);
  if (e.q != nullptr) return AsmFail(e.q->line, "end instruction does not have qualifier: end\n");
  if (e.op != nullptr) return AsmFail(e.op->line, "too many operands: end\n");
  return 1;
}

int AsmEncodeNop(int phase, AsmInstruction* in) {
  return phase == kPhaseEncode ? StallOnly(in, 0xC0, "nop[.stall]") : 1;
}

int AsmEncodeSync(int phase, AsmInstruction* in) {
  return phase == kPhaseEncode ? StallOnly(in, 0xC0, "sync[.stall] imm[6:0]") : 1;
}

int AsmEncodeJoin(int phase, AsmInstruction* in) {
  return phase == kPhaseEncode ? StallOnly(in, 0xD4, "join[.stall]") : 1;
}

int AsmEncodeFork(int phase, AsmInstruction* in) {
  if (phase == kPhaseEncode) return StallOnly(in, 0xD0, "fork[.stall] join_point");
  if (phase != kPhaseResolve) return 1;
  return Target(in, "joinpoint is missing: fork[.stall] joinpoint", "too many operands: fork[.stall] joinpoint");
}

int AsmEncodeBra(int phase, AsmInstruction* in) {
  if (phase == kPhaseEncode) {
    AsmEncoding e = AsmBegin(in, 0xC8);
    if (AsmTrailingQualifiers(&e, kTakeCond | kTakeStall, "bra[.cond][.stall] target") < 0) return -1;
    in->size = (e.W0() & kL) ? 8 : 4;
    return 1;
  }
  if (phase != kPhaseResolve) return 1;
  return Target(in, "target is missing: bra[.cond][.stall] target", "too many operands: bra[.cond][.stall] target");
}
