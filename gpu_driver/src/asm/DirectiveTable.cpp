// The directive table, sorted by name.
#include "asm/Directives.h"
#include "asm/Handlers.h"
#include "asm/Table.h"

namespace {
const AsmDirectiveRow kDirectives[] = {
    {"func", AsmFuncDirective},
    {"section", AsmSectionDirective},
    {"shadertype", AsmShaderTypeDirective},
    {"text", AsmTextDirective},
};
}  // namespace

const AsmDirectiveRow* AsmFindDirective(const char* name) { return AsmLookup(kDirectives, name); }
