// The four passes over the sentence list: types, layout, encoding and resolution.
#include <cstring>

#include "asm/Directives.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/Passes.h"
#include "asm/State.h"

namespace {
AsmState& S() { return g_zq_tg4_asm_state; }

// A label directly followed by .func names a function and is kept unscoped.
bool IsFuncDirective(const AsmNode* node) {
  return node != nullptr && node->kind == NODE_DIRECTIVE && std::strcmp(AsmNodeText(node), "func") == 0;
}

void CountType(AsmTypeInfo* type) {
  // counted is set before recursing, so a type reached again through its own members returns at
  // once.
  if (type->counted) return;
  type->counted = true;
  if (type->firstMember == nullptr) {
    // A leaf type has elementCount scalars and counts as one leaf.
    type->scalarCount = type->elementCount;
    type->leafCount = 1;
    return;
  }
  // 32-bit counts, wrapping as the device's words do.
  uint32_t scalars = 0, leaves = 0;
  for (AsmTypeInfo* m = type->firstMember; m != nullptr; m = m->nextMember) {
    CountType(m);
    scalars += static_cast<uint32_t>(m->scalarCount);
    leaves += static_cast<uint32_t>(m->leafCount);
  }
  // Member totals are multiplied by the element count. For example, an array of 2 structs of
  // {4-element leaf, 1-element leaf} gives (4+1)*2 = 10 scalars and (1+1)*2 = 4 leaves.
  type->scalarCount = static_cast<int32_t>(static_cast<uint32_t>(type->elementCount) * scalars);
  type->leafCount = static_cast<int32_t>(static_cast<uint32_t>(type->elementCount) * leaves);
}

bool Label(AsmNode* node) {
  AsmState& s = S();
  const char* text = AsmNodeText(node);
  size_t length = std::strlen(text);
  AsmName* name;
  // Labels inside .text are prefixed with the current function's scope.
  if (s.section == _zq_tg4_asm_section_text && !IsFuncDirective(node->next)) {
    if (s.function == nullptr) {
      AsmFail(node->line, "unknown function scope for label [%s]\n", text);
      return false;
    }
    // The length is checked before the copy into the scope buffer.
    if (s.scopeLength + length > kMaxNameLength) {
      AsmScopeTooLong(node->line);
      return false;
    }
    std::memcpy(s.scope + s.scopeLength, text, length);
    name = AsmNameAdd(s.scope, s.scopeLength + length, node->line);
    // This cuts the buffer back to the bare prefix for the next label.
    s.scope[s.scopeLength] = '\0';
  } else {
    name = AsmNameAdd(text, length, node->line);
  }
  if (name == nullptr) return false;
  // A text label holds -1 until an instruction claims it. Other sections take the current section
  // size as the offset.
  int32_t value = s.section == _zq_tg4_asm_section_text ? -1 : s.sectionSize[s.section];
  return AsmNewSymbol(node, name, s.section, value, node->line) != nullptr;
}

bool Directive(AsmNode* node, int phase) {
  const AsmDirectiveRow* row = AsmFindDirective(AsmNodeText(node));
  if (row == nullptr) {
    // Unknown directives are reported only in the layout phase, so each is reported once.
    if (phase != kPhaseLayout) return true;
    AsmFail(node->line, "unknown directive %s\n", AsmNodeText(node));
    return false;
  }
  return row->handler(phase, node) >= 0;
}

bool Instruction(AsmNode* node) {
  AsmState& s = S();
  if (s.section != _zq_tg4_asm_section_text) {
    AsmFail(node->line, "critical parsing error (cur_section != _zq_tg4_asm_section_text)\n");
    return false;
  }
  AsmNode* mnemonic = node->child;
  if (mnemonic == nullptr) {
    AsmFail(node->line, "critical parsing error %d (instruction does not have opcode)\n", 0);
    return false;
  }
  if (s.function == nullptr) {
    AsmFail(node->line, "unknown function scope for instruction [%s]\n", AsmNodeText(mnemonic));
    return false;
  }
  AsmInstruction* instruction = AsmNew<AsmInstruction>(node->line);
  if (instruction == nullptr) return false;
  instruction->node = node;
  instruction->function = s.function;
  instruction->row = AsmFindInstruction(AsmNodeText(mnemonic));
  // The instruction is appended even when its mnemonic is unknown.
  AsmAppend(&s.instructions, instruction);
  if (instruction->row < 0) {
    AsmFail(mnemonic->line, "unknown instruction %s\n", AsmNodeText(mnemonic));
    return false;
  }
  AsmSymbol* last = s.symbols.last;
  // Only the first instruction after a text label claims it, and setting value to 0 stops later
  // ones from taking it.
  if (last != nullptr && last->section == _zq_tg4_asm_section_text && last->value == -1) {
    instruction->label = last;
    last->value = 0;
  }
  return true;
}

// Keeps the scope prefix on the function of the instruction at hand.
bool EnterFunction(const AsmInstruction* instruction, const AsmSymbol** current) {
  // AsmSetScope runs only when the function changes.
  if (instruction->function == *current) return true;
  *current = instruction->function;
  return AsmSetScope(instruction->function);
}
}  // namespace

bool AsmTypePass(AsmNode* sentences) {
  for (AsmNode* node = sentences; node != nullptr; node = node->next) {
    // Directives with an empty name are skipped in this phase.
    if (node->kind == NODE_DIRECTIVE && AsmNodeText(node)[0] != '\0' && !Directive(node, kPhaseTypes)) { return false; }
  }
  int32_t index = 0;
  // Indexes are assigned from 0 in list order.
  for (AsmTypeInfo* type = S().types.first; type != nullptr; type = type->next) type->index = index++;
  for (AsmTypeInfo* type = S().types.first; type != nullptr; type = type->next) CountType(type);
  // If no directive set a shader type, the shader becomes a library.
  if (S().shaderType == kShaderUnset) S().shaderType = kShaderLibrary;
  return true;
}

bool AsmLayoutPass(AsmNode* sentences) {
  for (AsmNode* node = sentences; node != nullptr; node = node->next) {
    bool ok = true;
    switch (node->kind) {
      case NODE_LABEL: ok = Label(node); break;
      case NODE_DIRECTIVE: ok = Directive(node, kPhaseLayout); break;
      case NODE_INSTRUCTION: ok = Instruction(node); break;
      case NODE_UNIT: break;
      default: ok = AsmFail(node->line, "critical parsing error %d\n", 4429) >= 0; break;
    }
    // The first failure ends the pass.
    if (!ok) return false;
  }
  return true;
}

bool AsmEncodePass(AsmNode* sentences) {
  AsmState& s = S();
  for (AsmNode* node = sentences; node != nullptr; node = node->next) {
    // Every directive's encode phase runs before any instruction is encoded.
    if (node->kind == NODE_DIRECTIVE && !Directive(node, kPhaseEncode)) return false;
  }
  uint32_t position = 0;
  const AsmSymbol* current = nullptr;
  for (AsmInstruction* in = s.instructions.first; in != nullptr; in = in->next) {
    if (in->label != nullptr && in->label->section == _zq_tg4_asm_section_text) {
      // The offset is set before encoding, so this instruction and all later ones see it.
      in->label->value = static_cast<int32_t>(position);
    }
    if (!EnterFunction(in, &current)) return AsmScopeTooLong(in->node->line) >= 0;
    in->offset = position;
    if (AsmEncoderOf(in->row)(kPhaseEncode, in) < 0) return false;
    // The size comes from the encoder, so an expansion moves every later offset.
    position += in->size;
    // A label's size is that of the one instruction it claimed.
    if (in->label != nullptr) in->label->size = static_cast<int32_t>(in->size);
  }
  // The text section's size is the total of the encoded bytes.
  s.sectionSize[_zq_tg4_asm_section_text] = static_cast<int32_t>(position);
  return true;
}

bool AsmResolvePass() {
  const AsmSymbol* current = nullptr;
  for (AsmInstruction* in = S().instructions.first; in != nullptr; in = in->next) {
    // Names are scoped, so the scope is restored per function in the same order as the encode
    // pass.
    if (!EnterFunction(in, &current)) return AsmScopeTooLong(in->node->line) >= 0;
    if (AsmEncoderOf(in->row)(kPhaseResolve, in) < 0) return false;
  }
  return true;
}
