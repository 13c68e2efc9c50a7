// Instruction encoders, one per mnemonic; the table in InstructionTable.cpp names them.
#ifndef TG4_ASM_ENCODERS_H
#define TG4_ASM_ENCODERS_H

#include "asm/Records.h"

int AsmEncodeEnd(int phase, AsmInstruction* instruction);
int AsmEncodeNop(int phase, AsmInstruction* instruction);

// The mnemonic node of an instruction and its first qualifier (suffix) node.
inline AsmNode* AsmMnemonic(const AsmInstruction* in) { return in->node->child; }
inline AsmNode* AsmFirstQualifier(const AsmInstruction* in) { return in->node->child->next; }
inline AsmNode* AsmFirstOperand(const AsmInstruction* in) { return in->node->child->child; }

#endif
