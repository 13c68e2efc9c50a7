// Instruction encoders, one per mnemonic; the table in InstructionTable.cpp names them.
#pragma once

#include "asm/Records.h"

int AsmEncodeEnd(int phase, AsmInstruction* instruction);
int AsmEncodeNop(int phase, AsmInstruction* instruction);
int AsmEncodeSync(int phase, AsmInstruction* instruction);
int AsmEncodeJoin(int phase, AsmInstruction* instruction);
int AsmEncodeFork(int phase, AsmInstruction* instruction);
int AsmEncodeBra(int phase, AsmInstruction* instruction);
int AsmEncodeArithmetic(int phase, AsmInstruction* instruction);
int AsmEncodeLogic(int phase, AsmInstruction* instruction);
int AsmEncodePack(int phase, AsmInstruction* instruction);
int AsmEncodeCvt(int phase, AsmInstruction* instruction);
int AsmEncodeSf(int phase, AsmInstruction* instruction);
int AsmEncodeB2i(int phase, AsmInstruction* instruction);
int AsmEncodeLoad(int phase, AsmInstruction* instruction);
int AsmEncodeStore(int phase, AsmInstruction* instruction);
int AsmEncodeAtomic(int phase, AsmInstruction* instruction);
int AsmEncodeTex(int phase, AsmInstruction* instruction);
int AsmEncodeLod(int phase, AsmInstruction* instruction);
int AsmEncodeIntp(int phase, AsmInstruction* instruction);
int AsmEncodeIop(int phase, AsmInstruction* instruction);
int AsmEncodeMov(int phase, AsmInstruction* instruction);

// The mnemonic node of an instruction and its first qualifier (suffix) node.
inline AsmNode* AsmMnemonic(const AsmInstruction* in) { return in->node->child; }
inline AsmNode* AsmFirstQualifier(const AsmInstruction* in) { return in->node->child->next; }
inline AsmNode* AsmFirstOperand(const AsmInstruction* in) { return in->node->child->child; }

struct AsmEncoding;
// The source of mov and cvt: a register, a special register, or an address of the kind given.
int AsmMoveSource(AsmEncoding* e, uint32_t kind);
// The sequences a special-register source expands into (cvt runs them in conversion mode).
int AsmSpecialExpansion(AsmEncoding* e, bool conversion);
