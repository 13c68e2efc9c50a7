// Directives that set the shader type, the current section and the current function.
#include <cstring>

#include "asm/Directives.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/State.h"
#include "asm/Table.h"

namespace {
AsmState& SectionState() { return g_zq_tg4_asm_state; }

// Kept in byte-wise name order, as is the built-in table that AsmLookup also searches.
const AsmCode kShaderTypes[] = {{"fragment", kShaderFragment}, {"library", kShaderLibrary}, {"vertex", kShaderVertex}};

// uniform is another name for the const section.
const AsmCode kSections[] = {
    {"attribute", _zq_tg4_asm_section_attribute}, {"const", _zq_tg4_asm_section_const},
    {"global", _zq_tg4_asm_section_global},       {"local", _zq_tg4_asm_section_local},
    {"shared", _zq_tg4_asm_section_shared},       {"uniform", _zq_tg4_asm_section_const},
    {"varying", _zq_tg4_asm_section_varying},
};

// Code 1 is the only value AsmFuncDirective acts on: it marks the label exported.
const AsmCode kFunctionTypes[] = {{"kernel", 1}, {"static", 0}};

// Indexed by the current shader type in the overwrite message, so the order must match the values
// of kShaderVertex, kShaderFragment and kShaderLibrary.
const char* const kShaderKinds[] = {"vertex shader", "fragment shader", "shader library"};

// The identifier argument of a directive, or null.
const AsmNode* NameArgument(const AsmNode* directive) {
  const AsmNode* arg = directive->child;
  return arg != nullptr && arg->kind == NODE_IDENTIFIER ? arg : nullptr;
}

// The message that refuses a section in the current kind of shader, or null.
const char* RefusedSection(int32_t section) {
  // .shadertype acts in kPhaseTypes while this is reached from kPhaseLayout; with no type set,
  // shared, attribute and varying all pass.
  int32_t type = SectionState().shaderType;
  // .global is refused for every shader type, even before one is set.
  if (section == _zq_tg4_asm_section_global) return ".global section is not allowed in shader";
  if (section == _zq_tg4_asm_section_shared && (type == kShaderVertex || type == kShaderFragment)) {
    return ".shared section is not allowed in shader";
  }
  if (section == _zq_tg4_asm_section_attribute && type == kShaderFragment) {
    return ".attribute section is not allowed in fragment shader";
  }
  if (section == _zq_tg4_asm_section_attribute && type == kShaderLibrary) {
    return ".attribute section is not allowed in shader library";
  }
  if (section == _zq_tg4_asm_section_varying && type == kShaderLibrary) {
    return ".varying section is not allowed in shader library";
  }
  return nullptr;
}
}  // namespace

int AsmScopeTooLong(int line) {
  return AsmFail(line, "scope name is too long (at most %d characters)\n", static_cast<int>(kMaxNameLength));
}

int AsmShaderTypeDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseTypes) return 1;
  const AsmNode* arg = NameArgument(directive);
  if (arg == nullptr) {
    return AsmFail(directive->line, "shadertype name is missing [.shadertype vertex/fragment/library]\n");
  }
  const AsmCode* row = AsmLookup(kShaderTypes, AsmNodeText(arg));
  if (row == nullptr) return AsmFail(directive->line, "%s is unknown shadertype name\n", AsmNodeText(arg));
  int32_t current = SectionState().shaderType;
  // Repeating the same type passes; only a different one is refused.
  if (current != kShaderUnset && current != row->code) {
    return AsmFail(directive->line, ".shadertype is overwritten, it's already defined as %s\n", kShaderKinds[current]);
  }
  SectionState().shaderType = row->code;
  return 1;
}

int AsmSectionDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseLayout) return 1;
  const AsmNode* arg = NameArgument(directive);
  if (arg == nullptr) return AsmFail(directive->line, "section name is missing [.section section_name]\n");
  const AsmCode* row = AsmLookup(kSections, AsmNodeText(arg));
  if (row == nullptr) return AsmFail(directive->line, "%s is unknown section name\n", AsmNodeText(arg));
  if (const char* refusal = RefusedSection(row->code)) return AsmFail(directive->line, "%s\n", refusal);
  SectionState().section = row->code;
  return 1;
}

int AsmTextDirective(int phase, AsmNode*) {
  // Takes no argument and ignores any the directive has.
  if (phase == kPhaseLayout) SectionState().section = _zq_tg4_asm_section_text;
  return 1;
}

int AsmFuncDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseLayout) return 1;
  AsmState& s = SectionState();
  AsmSymbol* label = s.symbols.last;
  // Both the last label and the current section must be text, so .func must follow its label
  // inside .text.
  if (label == nullptr || label->section != _zq_tg4_asm_section_text || s.section != _zq_tg4_asm_section_text) {
    return AsmFail(directive->line, "function label must be in .text section.\n");
  }
  const AsmNode* arg = NameArgument(directive);
  if (arg == nullptr) return AsmFail(directive->line, "function type is missing [.func kernel|static]\n");
  const AsmCode* row = AsmLookup(kFunctionTypes, AsmNodeText(arg));
  if (row == nullptr) {
    return AsmFail(directive->line, "%s is not a valid function type. It must be one of [kernel|static]\n",
                   AsmNodeText(arg));
  }
  // static leaves the flags as they are; kernel exports the label as .export would.
  if (row->code == 1) label->flags |= kSymbolExported;
  // A false return from AsmSetScope is reported as an over-long scope name.
  if (!AsmSetScope(label)) return AsmScopeTooLong(directive->line);
  // Recorded as the current function only after the scope is set.
  s.function = label;
  return 1;
}
