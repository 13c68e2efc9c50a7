// The directive and instruction tables the passes call through: handler(phase, record), a
// negative result after reporting a failure.
#pragma once

#include <cstddef>

#include "asm/Records.h"

enum AsmPhase { kPhaseTypes = 0, kPhaseLayout = 1, kPhaseEncode = 2, kPhaseResolve = 3 };

typedef int (*AsmDirectiveHandler)(int phase, AsmNode* directive);
struct AsmDirectiveRow {
  const char* name;
  AsmDirectiveHandler handler;
};
const AsmDirectiveRow* AsmFindDirective(const char* name);

typedef int (*AsmEncoder)(int phase, AsmInstruction* instruction);
struct AsmInstructionRow {
  const char* name;
  AsmEncoder encoder;
};
// The row's index in the instruction table, or -1.
int AsmFindInstruction(const char* name);
AsmEncoder AsmEncoderOf(int row);
