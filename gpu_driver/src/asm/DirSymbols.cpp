// Symbol directives of the encoding pass: .export and .globl mark a label exported, .import
// names a symbol that another object defines.
#include <cstring>

#include "asm/Directives.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/State.h"

namespace {
// The one identifier argument of a directive, or null after reporting.
const AsmNode* OneName(const AsmNode* directive, const char* name) {
  const AsmNode* arg = directive->child;
  if (arg == nullptr || arg->kind != NODE_IDENTIFIER) {
    AsmFail(directive->line, "label name is missing [.%s label_name]\n", name);
    return nullptr;
  }
  if (arg->next != nullptr) {
    AsmFail(directive->line, "There are more than one arguments for .%s directive [.%s label_name]\n", name, name);
    return nullptr;
  }
  return arg;
}
}  // namespace

int AsmExportDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseEncode) return 1;
  const AsmNode* arg = OneName(directive, "export");
  if (arg == nullptr) return -1;
  AsmName* name = AsmNameFind(AsmNodeText(arg));
  if (name == nullptr) return AsmFail(arg->line, "undefined identifier (%s)\n", AsmNodeText(arg));
  if (name->symbol == nullptr) return AsmFail(arg->line, "undefined label (%s)\n", AsmNodeText(arg));
  name->symbol->flags |= kSymbolExported;
  return 1;
}

int AsmImportDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseEncode) return 1;
  const AsmNode* arg = OneName(directive, "import");
  if (arg == nullptr) return -1;
  const char* text = AsmNodeText(arg);
  AsmName* name = AsmNameAdd(text, std::strlen(text), arg->line);
  if (name == nullptr) return -1;
  return AsmNewSymbol(const_cast<AsmNode*>(arg), name, _zq_tg4_asm_section_extern, 0, arg->line) != nullptr ? 1 : -1;
}
