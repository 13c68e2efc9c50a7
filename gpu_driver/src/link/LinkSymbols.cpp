// The symbol passes of a link, fragment stage first: globals shared by both stages (uniforms and
// initialized data), each stage's own symbols, attributes and varyings.
#include <cstring>

#include "link/Link.h"
#include "link/TypeCodes.h"

namespace {
// The byte limit for one global and for the whole uniform area; any offset below it fits in 32
// bits.
const int64_t kMaxBytes = 0x7FFFFFFF;

// a × b for a and b below 2^32, held at kMaxBytes + 1 once past kMaxBytes, so that a chain of
// them never leaves 64 bits: a size the object's 32-bit words multiply past 2^63 must not wrap
// around to a plausible one.
int64_t BoundedProduct(int64_t a, int64_t b) {
  // For example, a count of 100000 times an element of 100000 bytes is 10^10. That is held at
  // 2^31, so the caller's size check fails instead of seeing a wrapped value.
  if (a > kMaxBytes) a = kMaxBytes + 1;
  int64_t product = a * b;
  return product > kMaxBytes ? kMaxBytes + 1 : product;
}

// Must agree with Considered in LinkSetup, which sized the tables from the same rule.
bool ConsideredInSection(int32_t section, const uint32_t* symbol) {
  if (section > 8) return false;
  return SymbolExported(symbol) || section == 2 || section == 6 || section == 7 || section == 8;
}

// Word 0 of each record is an offset into its own object's strings, so names are compared as text
// while words 1, 4, 5 and 6 are compared as values.
bool SameUserType(const uint32_t* a, const LinkObject& ao, const uint32_t* b, const LinkObject& bo) {
  return a[1] == b[1] && a[4] == b[4] && a[5] == b[5] && a[6] == b[6] &&
         std::strcmp(ao.view.strings + a[0], bo.view.strings + b[0]) == 0;
}

// A global of the same name from another object or the other stage; null when none.
LinkGlobal* FindShared(LinkState* s, const char* name, uint32_t hash, int32_t stage, int32_t objectIndex) {
  // Walks every entry with this name and returns the first that comes from another stage or
  // another object. A second symbol of the same name in the same object is not matched and becomes
  // a global of its own.
  auto nameOf = [s](int32_t i) { return s->globals[i].name; };
  for (int32_t i = NameIndexFind(s->globalIndex, name, hash, -1, nameOf); i >= 0;
       i = NameIndexFind(s->globalIndex, name, hash, i, nameOf)) {
    LinkGlobal& g = s->globals[i];
    if (g.stage != stage || g.objectIndex != objectIndex) return &g;
  }
  return nullptr;
}

bool AddGlobal(LinkState* s, LinkObject& o, int32_t objectIndex, const uint32_t* symbol) {
  const char* name = SymbolName(o.view, symbol);
  int32_t section = SymbolSection(symbol);
  int32_t reference = SymbolTypeReference(symbol);
  const uint32_t* type = nullptr;
  // A non-negative reference indexes the object's type records; a negative one is a built-in code
  // whose size comes from CodeBytes.
  if (reference >= 0) {
    if (o.view.types == nullptr) return LinkFail(887, "critical error (%s)\n", name);
    type = TypeRecord(o.view, reference);
  }
  uint32_t hash = NameHash(name);
  // A shared global keeps the record of the first object that declared it and adds no storage.
  // Later declarations must agree: both user or both built-in, user types of the same shape and
  // name, and built-ins with the same code and element count.
  if (LinkGlobal* other = FindShared(s, name, hash, o.stage, objectIndex)) {
    if ((type == nullptr) != (other->type == nullptr)) return LinkFail(485, "%s is overwritten\n", name);
    if (type != nullptr && !SameUserType(type, o, other->type, *other->object)) {
      return LinkFail(502, "%s is overwritten\n", name);
    }
    if (type == nullptr && (SymbolTypeReference(other->symbol) != reference || other->symbol[2] != symbol[2])) {
      return LinkFail(512, "%s is overwritten\n", name);
    }
    return true;
  }
  int64_t count = symbol[2];
  // The size is count × type[1] × type[6] for a user type and count × CodeBytes for a built-in,
  // each product bounded.
  int64_t size = type != nullptr ? BoundedProduct(BoundedProduct(count, type[1]), type[6])
                                 : BoundedProduct(count, CodeBytes(-reference));
  // A size past what the constant buffer's 32-bit offsets can reach is no valid type either.
  if (size < 1 || size > kMaxBytes) return LinkFail(910, "invalid type (%s)\n", name);
  LinkGlobal& g = s->globals[s->globalCount];
  g = LinkGlobal{name, o.stage, objectIndex, symbol, type, 0, 0, &o};
  // A user type's reference plus typeBase, the number of types in earlier objects, gives an index
  // over the whole program. Built-ins keep the negative code.
  g.typeId = type != nullptr ? reference + o.typeBase : reference;
  // Uniforms get consecutive byte offsets in order of first appearance, fragment stage first, each
  // rounded up to whole words. For example, a 6-byte uniform after 8 bytes gets offset 8 and adds
  // 2 words. Other globals take their symbol offset plus the object's data byte offset.
  if (section == 2) {
    if (s->uniformBytes + size > kMaxBytes) return LinkFail(910, "invalid type (%s)\n", name);
    g.value = static_cast<uint32_t>(s->uniformBytes);
    s->uniformBytes += size;
    s->constantUniformWords += (size + 3) / 4;
  } else {
    g.value = symbol[3] + o.dataOffset;
  }
  NameIndexAdd(&s->globalIndex, s->globalCount, hash);
  ++s->globalCount;
  return true;
}

bool AddAttribute(LinkState* s, LinkObject& o, const LinkStageSymbol& entry) {
  const char* name = entry.name;
  // Attributes are only accepted from vertex objects.
  if (o.stage == kStageFragment) return LinkFail(623, ".attribute section is not allowed in fragment shader\n");
  int32_t reference = SymbolTypeReference(entry.symbol);
  int32_t code = reference < 0 ? -reference : 0;
  if (code < 1 || code > 7) return LinkFail(634, ".attribute must be one of {float,vec2,vec3,vec4,mat2,mat3,mat4}\n");
  int64_t slots = int64_t{entry.symbol[2]} * CodeAttributeIndexes(code);
  if (slots < 1) return LinkFail(640, "Invalid attribute label (%s)\n", name);
  // The cap keeps the value within int32 while still exceeding every free run, so placement fails
  // either way.
  if (slots > kAttributeIndexes + 1) slots = kAttributeIndexes + 1;  // fails to place either way
  int32_t count = static_cast<int32_t>(entry.symbol[2] > 0x7FFFFFFFu ? 0x7FFFFFFF : entry.symbol[2]);
  int32_t i = 0;
  // Scans only the used part of the table, bindings first, up to the first free marker.
  for (; i < kAttributeEntries && s->attributes[i].index != kFreeIndex; ++i) {
    LinkAttribute& a = s->attributes[i];
    if (std::strcmp(a.name, name) != 0) continue;
    if (a.declaration != nullptr) return LinkFail(653, "Attribute(%s) declaration is duplicated\n", name);
    // A bound attribute's index is fixed, so the whole declaration must fit from there: index plus
    // slots may not pass kAttributeIndexes.
    if (a.index + slots > kAttributeIndexes) {
      return LinkFail(661, "Not enough index space(%d) for attribute(%s)\n", a.index, name);
    }
    a.declaration = &entry;
    a.elementCount = count;
    a.code = code;
    a.slots = static_cast<int32_t>(slots);
    return true;
  }
  // Bindings and declarations share the table; past its end the program has too many attributes.
  if (i == kAttributeEntries) return LinkFail(1863, "too many active attributes\n");
  // An unbound declaration takes kUnassignedIndex, and LinkPlaceAttributes later gives it the
  // first free run of indexes.
  s->attributes[i] = LinkAttribute{name, &entry, count, code, kUnassignedIndex, static_cast<int32_t>(slots)};
  return true;
}

bool AddVarying(LinkState* s, const LinkStageSymbol& entry) {
  const char* name = entry.name;
  int32_t reference = SymbolTypeReference(entry.symbol);
  int32_t code = reference < 0 ? -reference : 0;
  if (code < 1 || code > 7) return LinkFail(720, ".varying must be one of {float,vec2,vec3,vec4,mat2,mat3,mat4}\n");
  int64_t components = int64_t{entry.symbol[2]} * CodeVaryingComponents(code);
  // An odd component count such as 3 is padded to 4; gl_PointSize keeps its odd count.
  if (components % 2 != 0 && std::strcmp(name, "gl_PointSize") != 0) ++components;
  if (components < 1) return LinkFail(734, "Invalid varying label (%s)\n", name);
  // A name already placed, normally by the fragment pass that runs first, keeps its slots, and
  // this declaration takes none.
  for (const LinkVaryingSlot& v : s->varyings) {
    if (v.name != nullptr && std::strcmp(v.name, name) == 0) return true;  // shared with the other stage
  }
  // First fit: takes the lowest start where all the needed slots are free. Every slot of the run
  // records the same first and components, so a lookup at any slot finds the start.
  for (int64_t first = 0; first + components <= kVaryingSlots; ++first) {
    int64_t k = first;
    while (k < first + components && s->varyings[k].name == nullptr) ++k;
    if (k < first + components) continue;
    int32_t count = static_cast<int32_t>(entry.symbol[2]);
    for (k = first; k < first + components; ++k) {
      s->varyings[k] =
          LinkVaryingSlot{name, &entry, count, code, static_cast<int32_t>(first), static_cast<int32_t>(components)};
    }
    return true;
  }
  return LinkFail(764, "Not enough index space for varying(%s)\n", name);
}

bool AddStageSymbol(LinkState* s, LinkObject& o, int32_t objectIndex, const uint32_t* symbol) {
  int32_t stage = o.stage;
  // The entry is written into the next free slot before the checks, but only counted at the end,
  // so a rejected symbol stays beyond stageCount.
  LinkStageSymbol& entry = s->stageTable[stage][s->stageCount[stage]];
  entry = LinkStageSymbol{SymbolName(o.view, symbol), stage, objectIndex, symbol, &o};
  const LinkStageSymbol* table = s->stageTable[stage];
  auto nameOf = [table](int32_t i) { return table[i].name; };
  uint32_t hash = NameHash(entry.name);
  for (int32_t i = NameIndexFind(s->stageIndex[stage], entry.name, hash, -1, nameOf); i >= 0;
       i = NameIndexFind(s->stageIndex[stage], entry.name, hash, i, nameOf)) {
    // The same name twice in one object is allowed, but in two objects of one stage it fails. The
    // new entry is not indexed yet, so it cannot match itself.
    if (table[i].objectIndex != objectIndex) return LinkFail(859, "%s is duplicated\n", entry.name);
  }
  int32_t section = SymbolSection(symbol);
  // The attribute and varying tables keep the address of this entry in the stage table, so the
  // entry must stay where it is.
  if (section == 6 && !AddAttribute(s, o, entry)) return false;
  if (section == 7 && !AddVarying(s, entry)) return false;
  NameIndexAdd(&s->stageIndex[stage], s->stageCount[stage], hash);
  ++s->stageCount[stage];
  return true;
}

// Offsets of the object among those before it, and its sizes.
void PlaceObject(LinkState* s, int32_t index) {
  // Type, data and string offsets sum over every earlier object of both stages. Code and local
  // offsets sum only over earlier objects of the same stage, because each stage's code and locals
  // start on their own. For example, after fragment objects of 10 and 6 text words, the first
  // vertex object still gets codeOffset 0.
  LinkObject& o = s->objects[index];
  const uint32_t* sections = o.view.sections;
  o.textWords = o.view.textWords;
  o.localWords = sections[5] / 4;
  o.dataWords = o.view.dataWords;
  o.stringWords = o.view.stringWords;
  for (int32_t i = 0; i < index; ++i) {
    const LinkObject& before = s->objects[i];
    o.typeBase += before.view.typeCount;
    o.dataOffset += before.dataWords * 4;
    o.stringOffset += before.stringWords * 4;
    if (before.stage == o.stage) {
      o.codeOffset += before.textWords * 4;
      o.localOffset += before.localWords * 4;
    }
  }
}
}  // namespace

bool LinkStagePass(LinkState* s, int32_t stage) {
  int32_t begin = stage == kStageFragment ? 0 : s->fragmentCount;
  int32_t end = stage == kStageFragment ? s->fragmentCount : s->objectCount;
  for (int32_t index = begin; index < end; ++index) {
    LinkObject& o = s->objects[index];
    // Null sections mark an object that could not be read.
    if (o.view.sections == nullptr || !CheckTypeLinks(o)) return LinkFail(826, "Invalid shader\n");
    PlaceObject(s, index);
    for (SymbolCursor c(o.view); !c.Done(); c.Next()) {
      int32_t section = SymbolSection(c.at);
      if (!ConsideredInSection(section, c.at)) continue;
      if (section == 2 || section == 8) {
        if (!AddGlobal(s, o, index, c.at)) return false;
      } else if (section == 1 || section == 4 || section == 6 || section == 7) {
        if (!AddStageSymbol(s, o, index, c.at)) return false;
      }
    }
  }
  // Appended after the objects' symbols, with no object and no symbol, filling the three extra
  // slots counted in LinkAllocateWork.
  static const char* const kConstants[3] = {"VERTEX_STRIDE", "VARYING_STRIDE", "LOCAL_SIZE"};
  for (const char* name : kConstants) {
    NameIndexAdd(&s->stageIndex[stage], s->stageCount[stage], NameHash(name));
    s->stageTable[stage][s->stageCount[stage]++] = LinkStageSymbol{name, stage, -1, nullptr, nullptr};
  }
  // Taken after the fragment pass and before the vertex pass adds varyings, so it is the highest
  // slot used by fragment varyings.
  if (stage == kStageFragment) {
    s->fragmentHighestSlot = -1;
    for (int32_t k = 0; k < kVaryingSlots; ++k) {
      if (s->varyings[k].name != nullptr) s->fragmentHighestSlot = k;
    }
  }
  return true;
}

// The index stores positions, so it is rebuilt once LinkLayout has moved globals behind the
// others.
void LinkIndexGlobals(LinkState* s) {
  NameIndexClear(&s->globalIndex);
  for (int32_t i = 0; i < s->globalCount; ++i) NameIndexAdd(&s->globalIndex, i, NameHash(s->globals[i].name));
}
