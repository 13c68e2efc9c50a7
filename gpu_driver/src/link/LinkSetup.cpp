// First steps of a link: the caller's attribute bindings, then the counting pass that sizes the
// one block of working records.
#include <cstring>
#include <initializer_list>

#include "link/Link.h"

namespace {
// Must keep the same rule as ConsideredInSection in LinkSymbols, or the sizes counted here would
// not match the records added later. The section is signed, so a negative section passes the check
// against 8 and counts only when exported.
bool Considered(const uint32_t* symbol) {
  int32_t section = SymbolSection(symbol);
  if (section > 8) return false;
  return SymbolExported(symbol) || section == 2 || section == 6 || section == 7 || section == 8;
}

// Sections 2 and 8 count as globals and sections 1, 4, 6 and 7 as stage symbols, matching the
// dispatch in LinkStagePass. A considered symbol in any other section, such as an exported one in
// section 3, counts for neither.
void Count(const ObjectView& view, int64_t* stageSymbols, int64_t* globals) {
  for (SymbolCursor c(view); !c.Done(); c.Next()) {
    if (!Considered(c.at)) continue;
    int32_t section = SymbolSection(c.at);
    if (section == 2 || section == 8) ++*globals;
    if (section == 1 || section == 4 || section == 6 || section == 7) ++*stageSymbols;
  }
}
}  // namespace

bool LinkBindings(LinkState* s, int count, const _zq_tg4_attribute_mapping_* map) {
  // The cast to unsigned makes a negative count fail here too, because -1 becomes 4294967295.
  if (static_cast<unsigned>(count) > kAttributeEntries) {
    return LinkFail(1371, "too many attribute bindings(%d)\n", count);
  }
  // Every entry starts with kFreeIndex, the end marker that the attribute loops stop at. The
  // bindings then fill entries 0 to count-1, and their declaration stays null until AddAttribute
  // matches the name.
  for (int i = 0; i < kAttributeEntries; ++i) s->attributes[i] = LinkAttribute{nullptr, nullptr, 0, 0, kFreeIndex, 0};
  for (int i = 0; i < kVaryingSlots; ++i) s->varyings[i] = LinkVaryingSlot{nullptr, nullptr, 0, 0, 0, 0};
  // A null map is accepted only when count is zero or less.
  if (count > 0 && map == nullptr) return LinkFail(1393, "NULL is invalid attribute name for index(%d)\n", 0);
  for (int i = 0; i < count; ++i) {
    if (map[i].name == nullptr) {
      return LinkFail(1393, "NULL is invalid attribute name for index(%d)\n", static_cast<int>(map[i].index));
    }
    if (map[i].index >= kAttributeIndexes) {
      return LinkFail(1398, "Attribute(%s) is bound to too large index(%d)\n", map[i].name,
                      static_cast<int>(map[i].index));
    }
    s->attributes[i].name = map[i].name;
    s->attributes[i].index = static_cast<int32_t>(map[i].index);
  }
  return true;
}

bool LinkAllocateWork(LinkState* s, int vertexCount, const ShaderObject* vertex, int fragmentCount,
                      const ShaderObject* fragment) {
  // Negative counts are treated as zero objects.
  int32_t counts[2] = {vertexCount > 0 ? vertexCount : 0, fragmentCount > 0 ? fragmentCount : 0};
  const ShaderObject* lists[2] = {vertex, fragment};
  // Each stage starts at 3 to leave room for the three constants that LinkStagePass appends to its
  // table.
  int64_t stageSymbols[2] = {3, 3};
  int64_t globals = 0;
  int64_t types = 0;
  // The views are read twice (here and into the records) so the count needs no memory of its own.
  for (int32_t stage = 0; stage < 2; ++stage) {
    for (int32_t i = 0; i < counts[stage] && lists[stage] != nullptr; ++i) {
      ObjectView view;
      // Objects that cannot be read add nothing here; LinkStagePass rejects them later because
      // their view is empty.
      if (!ReadObjectView(&lists[stage][i], &view)) continue;
      Count(view, &stageSymbols[stage], &globals);
      types += view.typeCount;
    }
  }
  // Counts every object passed in, readable or not, so each one gets a record.
  int64_t objects = int64_t{counts[0]} + counts[1];
  // One allocation holds everything, carved below in this order: object records, the vertex table,
  // the fragment table, globals, one int per type, then three name indexes. The sizes are 64-bit,
  // so large counts do not wrap while they are summed.
  uint64_t bytes = objects * sizeof(LinkObject) + (stageSymbols[0] + stageSymbols[1]) * sizeof(LinkStageSymbol) +
                   globals * sizeof(LinkGlobal) + types * sizeof(int32_t) + NameIndexBytes(stageSymbols[0]) +
                   NameIndexBytes(stageSymbols[1]) + NameIndexBytes(globals);
  s->work = s->alloc(static_cast<size_t>(bytes));
  if (s->work == nullptr) return LinkFail(1421, "memory allocation error\n");
  // Zeroing gives every LinkObject zero offsets and a zero typeBase, which PlaceObject then adds
  // onto.
  std::memset(s->work, 0, static_cast<size_t>(bytes));
  char* at = static_cast<char*>(s->work);
  s->objects = reinterpret_cast<LinkObject*>(at);
  at += objects * sizeof(LinkObject);
  // Index 0 of stageSymbols is the vertex stage, matching counts and lists, which both put the
  // vertex stage first.
  s->stageTable[kStageVertex] = reinterpret_cast<LinkStageSymbol*>(at);
  at += stageSymbols[0] * sizeof(LinkStageSymbol);
  s->stageTable[kStageFragment] = reinterpret_cast<LinkStageSymbol*>(at);
  at += stageSymbols[1] * sizeof(LinkStageSymbol);
  s->globals = reinterpret_cast<LinkGlobal*>(at);
  at += globals * sizeof(LinkGlobal);
  int32_t* suffix = reinterpret_cast<int32_t*>(at);
  at += types * sizeof(int32_t);
  NameIndexStart(&s->stageIndex[kStageVertex], &at, stageSymbols[0]);
  NameIndexStart(&s->stageIndex[kStageFragment], &at, stageSymbols[1]);
  NameIndexStart(&s->globalIndex, &at, globals);
  s->objectCount = static_cast<int32_t>(objects);
  // Records 0 to fragmentCount-1 are fragment objects and the rest are vertex objects;
  // LinkStagePass splits the records at this count.
  s->fragmentCount = counts[kStageFragment];
  // Fragment objects first: they take the varying slots and the first types.
  int32_t k = 0;
  for (int32_t stage : {kStageFragment, kStageVertex}) {
    for (int32_t i = 0; i < counts[stage]; ++i, ++k) {
      LinkObject& o = s->objects[k];
      o.stage = stage;
      // A missing or unreadable object gets an empty view with null sections and no types, so
      // LinkStagePass fails it as an invalid shader.
      if (lists[stage] == nullptr || !ReadObjectView(&lists[stage][i], &o.view)) o.view = ObjectView{};
      o.suffix = suffix;
      // -1 marks each of the object's type suffixes as not yet set.
      for (int32_t t = 0; t < o.view.typeCount; ++t) suffix[t] = -1;
      suffix += o.view.typeCount;
    }
  }
  return true;
}
