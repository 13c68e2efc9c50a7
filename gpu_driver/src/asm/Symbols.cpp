// Symbol and type records, name lookups and the scope prefix of the current function.
#include <cstring>

#include "asm/State.h"

// Sets the name's symbol link, replacing any earlier one, and appends the symbol to the end of the
// list.
AsmSymbol* AsmNewSymbol(AsmNode* node, AsmName* name, int32_t section, int32_t value, int line) {
  AsmSymbol* symbol = AsmNew<AsmSymbol>(line);
  if (symbol == nullptr) return nullptr;
  symbol->node = node;
  symbol->name = name;
  symbol->section = section;
  symbol->value = value;
  name->symbol = symbol;
  AsmAppend(&g_zq_tg4_asm_state.symbols, symbol);
  return symbol;
}

AsmTypeInfo* AsmTypeOf(const AsmName* name) { return name != nullptr ? name->type : nullptr; }

AsmTypeInfo* AsmFindType(const char* text) { return AsmTypeOf(AsmNameFind(text)); }

AsmName* AsmFindScoped(const char* text) {
  size_t length = std::strlen(text);
  AsmName* name = AsmNameFind(text, length);
  if (name != nullptr) return name;
  AsmState& s = g_zq_tg4_asm_state;
  // Tries the scoped form only when a scope is set and fits; for example, scope "f::" and text
  // "L1" look up "f::L1".
  if (s.scopeLength == 0 || s.scopeLength + length > kMaxNameLength) return nullptr;
  std::memcpy(s.scope + s.scopeLength, text, length);
  name = AsmNameFind(s.scope, s.scopeLength + length);
  // Cuts the buffer back so it holds just the prefix for the next lookup.
  s.scope[s.scopeLength] = '\0';
  return name;
}

bool AsmSetScope(const AsmSymbol* function) {
  AsmState& s = g_zq_tg4_asm_state;
  size_t length = function->name->length;
  // Keeps length plus "::" within kMaxNameLength so a local label can still follow it.
  if (length + 2 > kMaxNameLength) return false;
  std::memcpy(s.scope, AsmNameText(function->name), length);
  // Copies the NUL with "::".
  std::memcpy(s.scope + length, "::", 3);
  s.scopeLength = length + 2;
  return true;
}
