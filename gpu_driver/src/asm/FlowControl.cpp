// Flow-control instructions: program end, no-operation and synchronisation.
#include <cstring>

#include "asm/Encoders.h"
#include "asm/Error.h"
#include "asm/Handlers.h"

namespace {
constexpr uint32_t kStall = 0x2;

bool IsStall(const AsmNode* qualifier) {
  return qualifier->kind == NODE_SUFFIX && std::strcmp(AsmNodeText(qualifier), "stall") == 0;
}

// One word with an optional ".stall" as its only qualifier (only the first one is looked at).
int StallOnly(AsmInstruction* in, uint32_t base, const char* form) {
  in->words[0] = base;
  in->size = 4;
  const AsmNode* q = AsmFirstQualifier(in);
  if (q == nullptr) return 1;
  if (!IsStall(q)) return AsmFail(q->line, "Check instruction qualifier: %s\n", form);
  in->words[0] |= kStall;
  return 1;
}
}  // namespace

int AsmEncodeEnd(int phase, AsmInstruction* in) {
  if (phase != kPhaseEncode) return 1;
  in->words[0] = 0xCE;
  in->size = 4;
  if (const AsmNode* q = AsmFirstQualifier(in)) {
    return AsmFail(q->line, "end instruction does not have qualifier: end\n");
  }
  if (const AsmNode* op = AsmFirstOperand(in)) return AsmFail(op->line, "too many operands: end\n");
  return 1;
}

int AsmEncodeNop(int phase, AsmInstruction* in) {
  return phase == kPhaseEncode ? StallOnly(in, 0xC0, "nop[.stall]") : 1;
}
