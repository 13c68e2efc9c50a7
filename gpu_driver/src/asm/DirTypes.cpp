// Type directives: .type gives a label a type and a count; .typeinfo and .varinfo describe
// types and their members.
#include <cstring>

#include "asm/Builtins.h"
#include "asm/Directives.h"
#include "asm/Error.h"
#include "asm/Handlers.h"
#include "asm/State.h"

namespace {
AsmState& TypeState() { return g_zq_tg4_asm_state; }

const char kTypeForm[] = "[.type type_name [,#array_count] ]";
const char kInfoForm[] = "[.typeinfo name, typesize|typename, [,+offset] [,#element_count] ]";
const char kInfoNameForm[] = "[.typeinfo name, typename, [,+offset] [,#element_count] ]";
const char kInfoSizeForm[] = "[.typeinfo name, typesize, [,+offset] [,#element_count] ]";

bool IsKind(const AsmNode* node, int32_t kind) { return node != nullptr && node->kind == kind; }
bool Is(const AsmNode* node, const char* text) {
  return IsKind(node, NODE_IDENTIFIER) && std::strcmp(AsmNodeText(node), text) == 0;
}

// The type name a precision prefix and an identifier stand for ("lowp vec4" is "lp-vec4").
// Sets *rest to the node after the name; false when "lowp" names too long an identifier.
bool PrecisionName(const AsmNode* first, char* out, const AsmNode** rest) {
  const AsmNode* second = first->next;
  if (IsKind(second, NODE_IDENTIFIER)) {
    if (Is(first, "lowp")) {
      *rest = second->next;
      if (std::strlen(AsmNodeText(second)) >= 12) return false;
      std::strcpy(out, "lp-");
      std::strcat(out, AsmNodeText(second));
      return true;
    }
    if (Is(first, "mediump") || Is(first, "highp")) {
      *rest = second->next;
      if (std::strlen(AsmNodeText(second)) >= 16) return false;
      std::strcpy(out, AsmNodeText(second));
      return true;
    }
  }
  *rest = first->next;
  return false;
}

// Joins an identifier and the names after it ("." for suffixes, "::" for scope members when
// allowed) into out; false when the result is longer than a name may be.
bool JoinName(const AsmNode* first, bool suffixes, char* out, const AsmNode** rest) {
  size_t length = std::strlen(AsmNodeText(first));
  if (length > kMaxNameLength) return false;
  std::memcpy(out, AsmNodeText(first), length + 1);
  const AsmNode* node = first->next;
  for (; node != nullptr && (node->kind == NODE_SCOPE || (suffixes && node->kind == NODE_SUFFIX)); node = node->next) {
    const char* glue = node->kind == NODE_SCOPE ? "::" : ".";
    size_t more = std::strlen(glue) + std::strlen(AsmNodeText(node));
    if (length + more > kMaxNameLength) return false;
    std::strcat(out + length, glue);
    std::strcat(out + length, AsmNodeText(node));
    length += more;
  }
  *rest = node;
  return true;
}

// The second argument of .typeinfo: an element size, a built-in type or an earlier type.
struct TypeSource {
  const AsmNode* node = nullptr;  // first node of the argument
  const AsmNode* rest = nullptr;  // first node after it
  AsmTypeInfo* earlier = nullptr;
};

// Finds where the first argument ends: its identifier and the suffix and scope nodes after it.
const AsmNode* AfterName(const AsmNode* first) {
  if (!IsKind(first, NODE_IDENTIFIER)) return first->next;
  const AsmNode* node = first->next;
  while (node != nullptr && (node->kind == NODE_SUFFIX || node->kind == NODE_SCOPE)) node = node->next;
  return node;
}

bool IsPrecision(const AsmNode* node) { return Is(node, "lowp") || Is(node, "mediump") || Is(node, "highp"); }

// An earlier described type named by the second argument, checked before anything else.
int FindEarlier(TypeSource* source, int line) {
  const AsmNode* node = source->node;
  if (!IsKind(node, NODE_IDENTIFIER) || IsPrecision(node) || AsmFindBuiltin(AsmNodeText(node)) != nullptr) { return 1; }
  char name[kScopeBytes];
  if (!JoinName(node, false, name, &source->rest)) return AsmFail(line, "typename is too long %s\n", kInfoForm);
  AsmTypeInfo* type = AsmFindType(name);
  if (type == nullptr) return AsmFail(line, "undefined typename %s\n", kInfoForm);
  source->earlier = type;
  return 1;
}

// Element size and code from the second argument when it is not an earlier type.
int ElementOf(TypeSource* source, AsmTypeInfo* type, int line) {
  const AsmNode* node = source->node;
  if (source->earlier != nullptr) {
    type->elementSize = source->earlier->elementSize;
    return 1;
  }
  if (IsKind(node, NODE_INTEGER)) {
    source->rest = node->next;
    if (AsmNodeInt(node) < 0) return AsmFail(line, "Invalid typesize %s\n", kInfoSizeForm);
    type->elementSize = AsmNodeInt(node);
    return 1;
  }
  if (!IsKind(node, NODE_IDENTIFIER)) return AsmFail(line, "typesize or typename is missing %s\n", kInfoForm);
  char name[16];
  const char* builtinName = AsmNodeText(node);
  source->rest = node->next;
  if (IsPrecision(node)) {
    if (!PrecisionName(node, name, &source->rest)) return AsmFail(line, "Invalid typename %s\n", kInfoNameForm);
    builtinName = name;
  }
  const AsmBuiltinType* row = AsmFindBuiltin(builtinName);
  if (row == nullptr) return AsmFail(line, "Invalid typename %s\n", kInfoNameForm);
  type->elementSize = row->size;
  type->code = row->code;
  return 1;
}

// Links a member into its parent's chain, before the first member at its offset or beyond.
void AddMember(AsmTypeInfo* parent, AsmTypeInfo* member) {
  AsmTypeInfo** at = &parent->firstMember;
  while (*at != nullptr && (*at)->offset < member->offset) at = &(*at)->nextMember;
  member->nextMember = *at;
  *at = member;
}
}  // namespace

int AsmTypeDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseLayout) return 1;
  AsmState& s = TypeState();
  int line = directive->line;
  if (s.section == _zq_tg4_asm_section_text)
    return AsmFail(line, ".type should not be in text section %s\n", kTypeForm);
  AsmSymbol* label = s.symbols.last;
  if (label == nullptr || label->section != s.section) {
    return AsmFail(line, "A data label should be in front of .type %s\n", kTypeForm);
  }
  if (label->type != nullptr) return AsmFail(line, ".type should be once for a label %s\n", kTypeForm);
  if (label->size != 0) return AsmFail(line, ".type and .size are mutually exclusive for a label %s\n", kTypeForm);
  const AsmNode* first = directive->child;
  if (!IsKind(first, NODE_IDENTIFIER)) return AsmFail(line, "type_name is missing %s\n", kTypeForm);
  char name[16];
  const AsmNode* rest = nullptr;
  const char* typeName = AsmNodeText(first);
  if (PrecisionName(first, name, &rest)) {
    typeName = name;
  } else if (Is(first, "lowp") && rest != first->next) {
    return AsmFail(line, "type_name is missing %s\n", kTypeForm);
  }
  AsmTypeInfo* type = AsmFindType(typeName);
  if (type == nullptr) return AsmFail(line, "undefined type_name %s\n", kTypeForm);
  int32_t count = 1;
  if (rest != nullptr) {
    if (!IsKind(rest, NODE_INTEGER) || AsmNodeInt(rest) < 1) {
      return AsmFail(line, "Invalid array_count%s\n", kTypeForm);
    }
    count = AsmNodeInt(rest);
    if (rest->next != nullptr) return AsmFail(line, ".type has 2 arguments%s\n", kTypeForm);
  }
  label->type = type;
  label->size = count;
  return AsmGrowSection(s.section, AsmBytes(AsmBytes(type->elementSize, type->elementCount), count), line);
}

int AsmTypeInfoDirective(int phase, AsmNode* directive) {
  if (phase != kPhaseTypes) return 1;
  int line = directive->line;
  const AsmNode* first = directive->child;
  if (first == nullptr) return AsmFail(line, "typesize or typename is missing %s\n", kInfoForm);
  TypeSource source;
  source.node = AfterName(first);
  if (FindEarlier(&source, line) < 0) return -1;

  if (!IsKind(first, NODE_IDENTIFIER)) return AsmFail(line, "struct or variable name is missing %s\n", kInfoForm);
  char full[kScopeBytes];
  const AsmNode* after = nullptr;
  if (!JoinName(first, true, full, &after)) {
    return AsmFail(line, "struct or variable hierachy name is too long %s\n", kInfoForm);
  }
  AsmName* name = AsmNameAdd(full, std::strlen(full), line);
  AsmTypeInfo* type = name != nullptr ? AsmNew<AsmTypeInfo>(line) : nullptr;
  if (type == nullptr) return -1;
  type->node = directive;
  type->name = name;
  type->code = -1;
  type->elementCount = 1;
  name->type = type;
  AsmAppend(&TypeState().types, type);

  if (ElementOf(&source, type, line) < 0) return -1;
  const AsmNode* node = source.rest;
  if (IsKind(node, NODE_PLUS)) {
    node = node->next;
    if (!IsKind(node, NODE_INTEGER) || AsmNodeInt(node) < 0) return AsmFail(line, "Invalid offset %s\n", kInfoForm);
    type->offset = AsmNodeInt(node);
    node = node->next;
  }
  if (node != nullptr) {
    if (!IsKind(node, NODE_INTEGER) || AsmNodeInt(node) < 1) {
      return AsmFail(line, "Invalid element_count %s\n", kInfoForm);
    }
    type->elementCount = AsmNodeInt(node);
  }

  const char* dot = std::strrchr(full + 1, '.');
  if (dot != nullptr) {
    AsmTypeInfo* parent = AsmTypeOf(AsmNameFind(full, static_cast<size_t>(dot - full)));
    if (parent == nullptr) {
      return AsmFail(line, "Type definition is missing. %.*s must be defined for %s\n", static_cast<int>(dot - full),
                     full, full);
    }
    type->nameOffset = static_cast<int32_t>(dot + 1 - full);
    AddMember(parent, type);
  } else if (source.earlier != nullptr) {
    type->firstMember = source.earlier->firstMember;
  }
  return 1;
}
