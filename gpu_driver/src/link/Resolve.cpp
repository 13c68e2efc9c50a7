// Gives every referring symbol its value and patches its references: attribute symbols first,
// then every object, fragment objects first. A failed patch is reported and the link goes on;
// a symbol that cannot be resolved stops it.
#include <cstring>

#include "link/Link.h"

namespace {
// One object's resolution context; fragment and varyingBase choose how varying values are encoded.
struct Resolver {
  LinkState* s;
  const LinkObject* object;
  bool fragment;
  uint32_t varyingBase;

  // `textDistance`: the value is a distance in bytes between two functions; branch fields
  // (kinds 5 and 6) count words from the instruction, like the assembler's own branches.
  void PatchAll(const uint32_t* symbol, uint32_t base, uint32_t value, bool textDistance = false) const {
    // The division is signed, so a backward distance stays negative: -64 bytes becomes -16 words.
    const uint32_t words = static_cast<uint32_t>(static_cast<int32_t>(value) / 4);
    for (uint32_t k = 0; k < symbol[4]; ++k) {
      const uint32_t reference = symbol[5 + k];
      const uint32_t kind = reference >> 28;
      const bool branch = textDistance && (kind == 5 || kind == 6);
      // base is the object's code start in words, and each reference adds its low 28 bits to it.
      PatchReference(s->image, s->imageWords, base, reference, branch ? words : value);
    }
  }

  uint32_t VaryingValue(int32_t first) const {
    // Fragment objects get the slot index; others get varyingBase plus 4 per slot, so base 48 and
    // slot 3 give 60.
    return fragment ? static_cast<uint32_t>(first) : varyingBase + static_cast<uint32_t>(first) * 4;
  }

  // The first slot of the declared varying of this name, or -1.
  int32_t VaryingFirst(const char* name) const {
    for (const LinkVaryingSlot& v : s->varyings) {
      // Only a declared slot that is its own first matches, so the later slots of a multi-slot
      // varying are never returned.
      if (v.name != nullptr && v.declaration != nullptr && &v == &s->varyings[v.first] &&
          std::strcmp(v.name, name) == 0) {
        return v.first;
      }
    }
    return -1;
  }

  // -1: the link stops; 0: leave the references; 1: patch with *value.
  int Global(const uint32_t* symbol, const char* name, uint32_t* value) const {
    // A symbol that names a type in an object without a types chunk cannot be checked, so it stops
    // the link.
    if (object->view.types == nullptr && SymbolTypeReference(symbol) >= 0) {
      LinkFail(1203, "critical error (%s)\n", name);
      return -1;
    }
    const LinkGlobal* globals = s->globals;
    int32_t i =
        NameIndexFind(s->globalIndex, name, NameHash(name), -1, [globals](int32_t k) { return globals[k].name; });
    if (i >= 0) {
      const LinkGlobal& g = globals[i];
      // The first global of the name must sit in the same section as the referring symbol;
      // otherwise the name is reported as duplicated.
      if (SymbolSection(g.symbol) != SymbolSection(symbol)) {
        LinkFail(1004, "%s is duplicated\n", name);
        return -1;
      }
      *value = g.value;
      return 1;
    }
    LinkFail(1019, "%s is an undefined identifier\n", name);
    return -1;
  }

  int External(const char* name, uint32_t* value, bool* textDistance) const {
    // Lookup goes through attributes up to the first free entry, then declared varyings, then this
    // stage's table.
    for (const LinkAttribute& a : s->attributes) {
      if (a.index == kFreeIndex) break;
      if (a.declaration != nullptr && std::strcmp(a.name, name) == 0) {
        *value = static_cast<uint32_t>(a.index) * 16;
        return 1;
      }
    }
    int32_t first = VaryingFirst(name);
    if (first >= 0) {
      *value = VaryingValue(first);
      return 1;
    }
    int32_t stage = object->stage;
    const LinkStageSymbol* table = s->stageTable[stage];
    int32_t i =
        NameIndexFind(s->stageIndex[stage], name, NameHash(name), -1, [table](int32_t k) { return table[k].name; });
    if (i >= 0) {
      const LinkStageSymbol& e = table[i];
      if (e.symbol == nullptr) {
        *value = static_cast<uint32_t>(e.objectIndex);
        return 1;
      }
      switch (SymbolSection(e.symbol)) {
        case 1:
          // A function in an earlier object lies behind: the distance wraps as a signed byte count.
          *value = e.symbol[3] + e.object->codeOffset - object->codeOffset;
          *textDistance = true;
          return 1;
        case 8: *value = e.symbol[3] + e.object->dataOffset; return 1;
        case 6:
        // References into sections 6 and 7 are left as assembled.
        case 7: return 0;
        case 2: LinkFail(1095, "critical error (%s)\n", name); return -1;
        case 4: LinkFail(1107, "critical error (%s)\n", name); return -1;
        default: LinkFail(1134, "critical error (%s)\n", name); return -1;
      }
    }
    LinkFail(1150, "%s is an undefined identifier\n", name);
    return -1;
  }

  bool Symbol(const uint32_t* symbol) const {
    const char* name = SymbolName(object->view, symbol);
    uint32_t value = 0;
    bool textDistance = false;
    int result = 0;
    switch (SymbolSection(symbol)) {
      case 2:
      case 8: result = Global(symbol, name, &value); break;
      case 4:
        // The object's local offset plus the symbol's, counted 4 per word.
        value = (object->localOffset + symbol[3]) * 4;
        result = 1;
        break;
      case 7: {
        int32_t first = VaryingFirst(name);
        if (first < 0) {
          LinkFail(1241, "critical error\n");
          // The missing varying is reported, but the link goes on with this symbol's references
          // untouched.
          return true;
        }
        // Fragment objects use half the first slot here.
        value = fragment ? static_cast<uint32_t>(first / 2) : VaryingValue(first);
        result = 1;
        break;
      }
      case 9: result = External(name, &value, &textDistance); break;
      default: return true;
    }
    if (result < 0) return false;
    if (result > 0) PatchAll(symbol, object->codeOffset / 4, value, textDistance);
    return true;
  }
};
}  // namespace

bool LinkPatchReferences(LinkState* s) {
  // 3 indexes used and 6 varyings give 4 * (3 + 1) + 1 = 17.
  uint32_t strideWords = 4 * static_cast<uint32_t>(s->indexesUsed + (s->varyingCount - 1) / 4) + 1;
  for (int32_t stage = 0; stage < 2; ++stage) {
    for (int32_t i = 0; i < s->stageCount[stage]; ++i) {
      LinkStageSymbol& e = s->stageTable[stage][i];
      if (e.symbol != nullptr) continue;
      // Symbol-less entries get their value here, before any patch reads it: LOCAL_SIZE gets 16
      // per local word, and every other entry gets the stride.
      if (std::strcmp(e.name, "LOCAL_SIZE") == 0) {
        e.objectIndex = static_cast<int32_t>(s->localWords * 16);
      } else {
        e.objectIndex = static_cast<int32_t>(strideWords);
      }
    }
  }
  // Attributes are patched first, through their declaring object's references, with 16 per index;
  // the list ends at the first free index.
  for (const LinkAttribute& a : s->attributes) {
    if (a.index == kFreeIndex) break;
    if (a.declaration == nullptr) continue;
    const Resolver r{s, a.declaration->object, false, 0};
    r.PatchAll(a.declaration->symbol, a.declaration->object->codeOffset / 4, static_cast<uint32_t>(a.index) * 16);
  }
  // Varyings follow the attribute indexes, so 3 indexes used put them at 48.
  uint32_t varyingBase = static_cast<uint32_t>(s->indexesUsed) * 16;
  for (int32_t i = 0; i < s->objectCount; ++i) {
    const LinkObject& o = s->objects[i];
    const Resolver r{s, &o, o.stage == kStageFragment, varyingBase};
    for (SymbolCursor c(o.view); !c.Done(); c.Next()) {
      // The first symbol that cannot be resolved stops the link, and the patches already made stay
      // in the image.
      if (!r.Symbol(c.at)) return false;
    }
  }
  return true;
}
