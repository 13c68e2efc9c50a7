// Layout of a link once both stages are read: attribute indexes, the varying count, the order of
// the globals, where code, data and strings go in the image, and the two entry points.
#include <cstring>
#include <utility>

#include "link/Link.h"

namespace {
const int64_t kMaxImageWords = int64_t{1} << 28;
const int64_t kMaxLocalWords = (int64_t{1} << 24) - 1;

bool FitsFree(uint32_t taken, int32_t first, int32_t slots) {
  for (int32_t k = first; k < first + slots; ++k) {
    if (k >= kAttributeIndexes || (taken >> k & 1) != 0) return false;
  }
  return true;
}

// Moves the globals whose names begin with prefix behind the others.
void MoveBack(LinkState* s, const char* prefix, int32_t* last) {
  int32_t i = 0;
  while (i < *last) {
    if (StartsWith(s->globals[i].name, prefix)) {
      std::swap(s->globals[i], s->globals[*last]);
      --*last;
    } else {
      ++i;
    }
  }
}

bool FindEntry(LinkState* s, int32_t stage, uint32_t* entry) {
  const char* stageName = stage == kStageVertex ? "vertex" : "fragment";
  for (int32_t i = 0; i < s->stageCount[stage]; ++i) {
    const LinkStageSymbol& e = s->stageTable[stage][i];
    if (std::strcmp(e.name, "main") != 0) continue;
    if (e.symbol == nullptr || SymbolSection(e.symbol) != 1) {
      return LinkFail(stage == kStageVertex ? 1638 : 1656, "main is not in .text section in %s shader\n", stageName);
    }
    *entry = (e.symbol[3] + e.object->codeOffset) / 4;
    return true;
  }
  return LinkFail(stage == kStageVertex ? 1647 : 1665, "main is missing in %s shader\n", stageName);
}
}  // namespace

bool LinkPlaceAttributes(LinkState* s) {
  uint32_t taken = 0;
  s->indexesUsed = 0;
  s->indexSlotTotal = 0;
  auto take = [s, &taken](LinkAttribute& a) {
    for (int32_t k = a.index; k < a.index + a.slots; ++k) taken |= 1u << k;
    if (a.index + a.slots > s->indexesUsed) s->indexesUsed = a.index + a.slots;
    s->indexSlotTotal += a.slots;
  };
  for (LinkAttribute& a : s->attributes) {
    if (a.index == kFreeIndex) break;
    if (a.declaration != nullptr && a.index != kUnassignedIndex) take(a);
  }
  for (LinkAttribute& a : s->attributes) {
    if (a.index == kFreeIndex) break;
    if (a.declaration == nullptr || a.index != kUnassignedIndex) continue;
    int32_t k = 0;
    while (k < kAttributeIndexes && !FitsFree(taken, k, a.slots)) ++k;
    if (k == kAttributeIndexes) return LinkFail(1505, "Not enough index space for attribute(%s)\n", a.name);
    a.index = k;
    take(a);
  }
  return true;
}

bool LinkLayout(LinkState* s, int minimumLocalBytes) {
  int32_t highest = -1;
  s->positionSlot = -1;
  for (int32_t k = 0; k < kVaryingSlots; ++k) {
    const LinkVaryingSlot& v = s->varyings[k];
    if (v.name == nullptr) continue;
    highest = k;
    if (s->positionSlot < 0 && std::strcmp(v.name, "gl_Position") == 0) s->positionSlot = v.first;
  }
  s->varyingCount = highest < 0 ? 1 : 4 * ((highest + 3) / 4) + 1;

  int32_t last = s->globalCount - 1;
  MoveBack(s, "_zq_tg4_", &last);
  MoveBack(s, "gl_", &last);
  LinkIndexGlobals(s);

  // Code: the fragment stage right after the header, then the vertex stage.
  int64_t code = kHeaderWords;
  int64_t local[2] = {0, 0};
  int64_t data = 0;
  int64_t strings = 0;
  for (int32_t i = 0; i < s->objectCount; ++i) {
    const LinkObject& o = s->objects[i];
    if (o.stage == kStageFragment) code += o.textWords;
    local[o.stage] += o.localWords;
    data += o.dataWords;
    strings += o.stringWords;
  }
  s->vertexCodeStart = 0;
  int64_t vertexStart = kHeaderWords;
  for (int32_t i = 0; i < s->fragmentCount; ++i) vertexStart += s->objects[i].textWords;
  for (int32_t i = s->fragmentCount; i < s->objectCount; ++i) code += s->objects[i].textWords;
  int64_t localWords = local[0] > local[1] ? local[0] : local[1];
  if (minimumLocalBytes > localWords * 4) localWords = minimumLocalBytes / 4;
  // The constants are known here, before the image (which reserves room for the uniforms) and
  // the constant buffer are allocated: past what the core's memory can hold, neither is made.
  if ((s->constantUniformWords + data) * 4 > kMaxConstantBytes) return LinkFail(1954, "memory allocation error\n");
  int64_t start = code + data + (s->uniformBytes + 3) / 4;
  // Sizes a 32-bit image cannot describe cannot be allocated either; the stack size in bytes
  // (local words x 256) must fit its word too.
  if (start + strings > kMaxImageWords || localWords > kMaxLocalWords) {
    return LinkFail(1672, "memory allocation error\n");
  }
  for (int32_t i = 0; i < s->objectCount; ++i) {
    LinkObject& o = s->objects[i];
    o.codeOffset += static_cast<uint32_t>(o.stage == kStageFragment ? kHeaderWords * 4 : vertexStart * 4);
    o.stringOffset += static_cast<uint32_t>(start * 4);
  }
  s->vertexCodeStart = static_cast<uint32_t>(vertexStart);
  s->codeWords = static_cast<uint32_t>(code);
  s->dataBytes = data * 4;
  s->localWords = static_cast<uint32_t>(localWords);
  s->stringStart = static_cast<uint32_t>(start);
  s->stringBytes = strings * 4;
  return FindEntry(s, kStageVertex, &s->vertexEntry) && FindEntry(s, kStageFragment, &s->fragmentEntry);
}
