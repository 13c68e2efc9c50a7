// The instruction table, sorted by name.
#include "asm/Encoders.h"
#include "asm/Handlers.h"
#include "asm/Table.h"

namespace {
// Many mnemonics share AsmEncodeArithmetic. An encoder gets only the phase and the instruction, so
// any difference between those mnemonics has to come from the instruction record. The rows must
// stay in name order.
const AsmInstructionRow kInstructions[] = {
    {"add", AsmEncodeArithmetic},    {"addc", AsmEncodeArithmetic},
    {"atomic", AsmEncodeAtomic},     {"b2i", AsmEncodeB2i},
    {"bra", AsmEncodeBra},           {"cvt", AsmEncodeCvt},
    {"end", AsmEncodeEnd},           {"fork", AsmEncodeFork},
    {"intp", AsmEncodeIntp},         {"iop", AsmEncodeIop},
    {"join", AsmEncodeJoin},         {"load", AsmEncodeLoad},
    {"lod", AsmEncodeLod},           {"logic", AsmEncodeLogic},
    {"mad", AsmEncodeArithmetic},    {"mad24h", AsmEncodeArithmetic},
    {"mad24l", AsmEncodeArithmetic}, {"max", AsmEncodeArithmetic},
    {"min", AsmEncodeArithmetic},    {"mov", AsmEncodeMov},
    {"mul", AsmEncodeArithmetic},    {"mul24h", AsmEncodeArithmetic},
    {"mul24l", AsmEncodeArithmetic}, {"nop", AsmEncodeNop},
    {"pack", AsmEncodePack},         {"sf", AsmEncodeSf},
    {"shl", AsmEncodeArithmetic},    {"shr", AsmEncodeArithmetic},
    {"store", AsmEncodeStore},       {"sub", AsmEncodeArithmetic},
    {"subc", AsmEncodeArithmetic},   {"sync", AsmEncodeSync},
    {"tex", AsmEncodeTex},
};
// The row count is taken from the array itself, so adding a row needs no other edit here.
// AsmEncoderOf checks its index against it.
constexpr size_t kCount = sizeof kInstructions / sizeof kInstructions[0];
}  // namespace

int AsmFindInstruction(const char* name) {
  const AsmInstructionRow* row = AsmLookup(kInstructions, name);
  // The index is the pointer distance from the start of the table: the row for "bra" gives 4. A
  // null row gives -1.
  return row != nullptr ? static_cast<int>(row - kInstructions) : -1;
}

AsmEncoder AsmEncoderOf(int row) {
  // Any index outside 0 to kCount - 1, including the -1 from a failed lookup, gives a null encoder
  // instead of reading past the table.
  return row >= 0 && static_cast<size_t>(row) < kCount ? kInstructions[row].encoder : nullptr;
}
