// The instruction table, sorted by name.
#include "asm/Encoders.h"
#include "asm/Handlers.h"
#include "asm/Table.h"

namespace {
const AsmInstructionRow kInstructions[] = {
    {"end", AsmEncodeEnd},
    {"nop", AsmEncodeNop},
};
constexpr size_t kCount = sizeof kInstructions / sizeof kInstructions[0];
}  // namespace

int AsmFindInstruction(const char* name) {
  const AsmInstructionRow* row = AsmLookup(kInstructions, name);
  return row != nullptr ? static_cast<int>(row - kInstructions) : -1;
}

AsmEncoder AsmEncoderOf(int row) { return row >= 0 && static_cast<size_t>(row) < kCount ? kInstructions[row].encoder : nullptr; }
