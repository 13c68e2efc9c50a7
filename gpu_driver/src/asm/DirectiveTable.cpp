// The directive table, sorted by name.
#include "asm/Directives.h"
#include "asm/Handlers.h"
#include "asm/Table.h"

namespace {
// globl runs the export handler and varinfo runs the typeinfo handler, so a change to either
// handler changes both directives that share it.
const AsmDirectiveRow kDirectives[] = {
    {"align", AsmAlignDirective},
    {"ascii", AsmAsciiDirective},
    {"asciz", AsmAscizDirective},
    {"byte", AsmByteDirective},
    {"export", AsmExportDirective},
    {"func", AsmFuncDirective},
    {"globl", AsmExportDirective},
    {"half", AsmHalfDirective},
    {"import", AsmImportDirective},
    {"section", AsmSectionDirective},
    {"shadertype", AsmShaderTypeDirective},
    {"size", AsmSizeDirective},
    {"space", AsmSpaceDirective},
    {"stacksize", AsmStackSizeDirective},
    {"text", AsmTextDirective},
    {"type", AsmTypeDirective},
    {"typeinfo", AsmTypeInfoDirective},
    {"varinfo", AsmTypeInfoDirective},
    {"word", AsmWordDirective},
};
}  // namespace

// Hands the whole table to AsmLookup and returns its row pointer as it is; unlike
// AsmFindInstruction, no index form is given.
const AsmDirectiveRow* AsmFindDirective(const char* name) { return AsmLookup(kDirectives, name); }
