// Built-in records, the vertex shader's own varyings, label values and the attribute and
// varying layout.
#include <cstring>

#include "asm/Builtins.h"
#include "asm/Error.h"
#include "asm/Passes.h"
#include "asm/State.h"

namespace {
AsmState& LayoutState() { return g_zq_tg4_asm_state; }

// AsmMakeBuiltins makes each of these an extern symbol at value 0, flagged as a link constant.
const char* const kLinkConstants[] = {"VERTEX_STRIDE", "VARYING_STRIDE", "LOCAL_SIZE"};

// Bytes an attribute and a varying of built-in codes 1 to 7 take.
const int32_t kAttributeBytes[8] = {0, 16, 16, 16, 16, 32, 48, 64};
// Indexed by the same type codes as kAttributeBytes. Index 0 is never read, because LayOut rejects
// codes outside 1 to 7.
const int32_t kVaryingBytes[8] = {0, 4, 8, 12, 16, 16, 36, 64};

// Makes a varying of a built-in type unless the name is taken; moves the varying of that name
// to the head of the symbol list. False when the name belongs to something else.
bool FrontVarying(const char* text, const char* typeName) {
  AsmState& s = LayoutState();
  AsmName* name = AsmNameFind(text);
  // A new varying goes at the current end of the varying section, and the section grows by its
  // element size. With 8 bytes already used, a type of element size 16 gets offset 8 and the
  // section becomes 24.
  if (name == nullptr) {
    name = AsmNameAdd(text, std::strlen(text), -1);
    if (name == nullptr) return false;
    AsmTypeInfo* type = AsmFindType(typeName);
    AsmSymbol* symbol =
        AsmNewSymbol(nullptr, name, _zq_tg4_asm_section_varying, s.sectionSize[_zq_tg4_asm_section_varying], -1);
    if (symbol == nullptr) return false;
    symbol->type = type;
    symbol->size = 1;
    s.sectionSize[_zq_tg4_asm_section_varying] += type->elementSize;
  }
  AsmSymbol* symbol = name->symbol;
  // An existing name with no symbol, or with a symbol outside the varying section, fails. For
  // gl_Position the caller turns this into the missing-varying error.
  if (symbol == nullptr || symbol->section != _zq_tg4_asm_section_varying) return false;
  // Moving the symbol to the head puts it first in the walk LayOut makes, so it gets offset 0.
  // Because gl_PointSize is moved first and gl_Position second, gl_Position ends up at the head.
  AsmUnlink(&s.symbols, symbol);
  AsmPushFront(&s.symbols, symbol);
  return true;
}

bool LayOut(int32_t section, const int32_t* bytes, const char* message) {
  AsmState& s = LayoutState();
  int32_t size = 0;
  // Offsets follow symbol-list order, each symbol getting the running total. A code-5 attribute
  // followed by a code-1 attribute get offsets 0 and 32, and the size is 48.
  for (AsmSymbol* symbol = s.symbols.first; symbol != nullptr; symbol = symbol->next) {
    if (symbol->section != section) continue;
    int32_t code = symbol->type != nullptr ? symbol->type->code : -1;
    // A symbol with no type counts as code -1 and fails. The first bad symbol stops the layout,
    // leaving earlier offsets written and the section size unchanged.
    if (code < 1 || code > 7) {
      AsmFail(symbol->node != nullptr ? symbol->node->line : -1, "%s", message);
      return false;
    }
    symbol->value = size;
    size += bytes[code];
  }
  s.sectionSize[section] = size;
  return true;
}
}  // namespace

// Registers each built-in type under its name with one element, then the three link constants. It
// returns false at the first failed allocation.
bool AsmMakeBuiltins() {
  AsmState& s = LayoutState();
  for (const AsmBuiltinType& row : kAsmBuiltinTypes) {
    AsmName* name = AsmNameAdd(row.name, std::strlen(row.name), -1);
    AsmTypeInfo* type = name != nullptr ? AsmNew<AsmTypeInfo>(-1) : nullptr;
    if (type == nullptr) return false;
    type->name = name;
    type->elementSize = row.size;
    type->code = row.code;
    type->elementCount = 1;
    name->type = type;
    AsmAppend(&s.types, type);
  }
  for (const char* text : kLinkConstants) {
    AsmName* name = AsmNameAdd(text, std::strlen(text), -1);
    AsmSymbol* symbol = name != nullptr ? AsmNewSymbol(nullptr, name, _zq_tg4_asm_section_extern, 0, -1) : nullptr;
    if (symbol == nullptr) return false;
    symbol->flags = kSymbolLinkConstant;
  }
  return true;
}

bool AsmInjectVertexVaryings() {
  // Only vertex shaders get these varyings; other shader types succeed untouched.
  if (LayoutState().shaderType != kShaderVertex) return true;
  if (AsmErrorFlag()) return false;
  // The result for gl_PointSize is not checked, so a name already taken by something else is
  // tolerated. Only an error that has already been reported stops the process.
  FrontVarying("gl_PointSize", "float");
  if (AsmErrorFlag()) return false;
  if (!FrontVarying("gl_Position", "vec4")) {
    // The generic message is written only when nothing more specific has been reported.
    if (!AsmErrorFlag()) AsmFail(-1, "vertex shader must have gl_Position as varying\n");
    return false;
  }
  return true;
}

void AsmSettleLabels() {
  AsmState& s = LayoutState();
  // The walk goes backwards, so a text label still at -1 takes the offset of the nearest later
  // text label that has one, or else the end of the text section. With a label at 24 after it, -1
  // becomes 24.
  int32_t carried = s.sectionSize[_zq_tg4_asm_section_text];
  for (AsmSymbol* symbol = s.symbols.last; symbol != nullptr; symbol = symbol->prev) {
    if (symbol->section == _zq_tg4_asm_section_text) {
      if (symbol->value == -1)
        symbol->value = carried;
      else
        carried = symbol->value;
      continue;
    }
    // In other sections, a symbol with no type and no size that shares its offset with the
    // following symbol takes that symbol's type and size. A label placed just before data then
    // describes the same data.
    AsmSymbol* before = symbol->prev;
    if (before != nullptr && before->section == symbol->section && before->value == symbol->value &&
        before->type == nullptr && before->size == 0) {
      before->type = symbol->type;
      before->size = symbol->size;
    }
  }
}

// Attributes are laid out first; a failure there skips the varyings.
bool AsmLayOutInterface() {
  return LayOut(_zq_tg4_asm_section_attribute, kAttributeBytes, "The attribute is defined by forbidden type\n") &&
         LayOut(_zq_tg4_asm_section_varying, kVaryingBytes, "The varying is defined by forbidden type\n");
}
