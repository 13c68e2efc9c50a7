// The program block: record and image in one allocation, the copied chunks, the rebased types,
// the attribute and uniform rows, and the sorted table of uniform array types.
#include <cstring>

#include "link/Link.h"
#include "link/TypeCodes.h"

namespace {
int32_t IndexSuffixLength(int64_t count, bool uniform) {
  // The result is 3 plus the number of digits of the largest index, count - 1: count 10 gives 4,
  // count 11 gives 5. Below 2 it is 1 (uniforms also at 0). Attributes stop growing at 7, while
  // uniforms reach 8 past 10000.
  if (uniform ? count <= 1 : count < 2) return 1;
  if (count <= 10) return 4;
  if (count <= 100) return 5;
  if (count <= 1000) return 6;
  if (!uniform || count <= 10000) return 7;
  return 8;
}

int32_t ClampLength(int64_t length) { return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length); }

// Text and strings go to their byte offsets from the image start. Data goes behind the code, at
// codeWords plus its offset, where LinkFinishProgram later copies it from.
void CopyObjects(LinkState* s) {
  uint32_t* image = s->image;
  for (int32_t i = 0; i < s->objectCount; ++i) {
    const LinkObject& o = s->objects[i];
    const ObjectView& v = o.view;
    if (v.textWords > 0) std::memcpy(image + o.codeOffset / 4, v.text, v.textWords * 4u);
    if (v.dataWords > 0) std::memcpy(image + s->codeWords + o.dataOffset / 4, v.data, v.dataWords * 4u);
    if (v.stringWords > 0) std::memcpy(image + o.stringOffset / 4, v.strings, v.stringWords * 4u);
    for (int32_t t = 0; t < v.typeCount; ++t) {
      uint32_t* to = image + s->typesAt + kTypeRecordWords * (o.typeBase + t);
      std::memcpy(to, TypeRecord(v, t), kTypeRecordWords * 4);
      // Word 0 is rebased by the object's string offset. Words 7 and 8 are rebased by its type
      // base only when non-negative, so typeBase 5 turns 2 into 7 and leaves -3 as it is.
      to[0] += o.stringOffset;
      for (int k = 7; k <= 8; ++k) {
        if (static_cast<int32_t>(to[k]) >= 0) to[k] += static_cast<uint32_t>(o.typeBase);
      }
    }
  }
}

void WriteAttributeRows(LinkState* s) {
  uint32_t* row = s->image + s->attributeRowsAt;
  s->longestAttributeName = 0;
  // The table ends at the first kFreeIndex. Entries without a name, a declaration or a slot write
  // nothing; the others write one 6-word row per slot, with the slot number in word 5.
  for (const LinkAttribute& a : s->attributes) {
    if (a.index == kFreeIndex) break;
    if (a.name == nullptr || a.declaration == nullptr || a.slots < 1) continue;
    const LinkStageSymbol& d = *a.declaration;
    int32_t length = ClampLength(static_cast<int64_t>(std::strlen(a.name)) + IndexSuffixLength(a.elementCount, false));
    if (length > s->longestAttributeName) s->longestAttributeName = length;
    for (int32_t k = 0; k < a.slots; ++k, row += kAttributeRowWords) {
      row[0] = d.symbol[0] + d.object->stringOffset;
      row[1] = static_cast<uint32_t>(a.elementCount);
      row[2] = static_cast<uint32_t>(a.code);
      row[3] = static_cast<uint32_t>(a.index);
      row[4] = static_cast<uint32_t>(a.slots);
      row[5] = static_cast<uint32_t>(k);
    }
  }
}

// Only section-2 globals get a new offset. They are placed behind the data words in global order,
// each rounded up to whole words. With 16 data bytes, a 12-byte type of count 2 goes at byte 16
// and takes (24 + 3) / 4 = 6 words, so the next one starts at (4 + 6) * 4 = 40.
bool WriteUniformRows(LinkState* s) {
  uint32_t* row = s->image + s->uniformRowsAt;
  int64_t dataWords = s->dataBytes / 4;
  int64_t uniformWords = 0;
  s->longestUniformName = 0;
  for (int32_t i = 0; i < s->globalCount; ++i, row += kUniformRowWords) {
    LinkGlobal& g = s->globals[i];
    int64_t count = g.symbol[2];
    if (SymbolSection(g.symbol) == 2) {
      int64_t offset = uniformWords + dataWords;
      if (offset * 4 > 0xFFFFFFFFll) return LinkFail(1954, "memory allocation error\n");
      g.value = static_cast<uint32_t>(offset * 4);
      // For an image type, the size is word 1 times word 6 of its record; for a built-in, it is
      // the size of its code.
      int64_t bytes = g.type != nullptr ? int64_t{g.type[1]} * g.type[6] : CodeBytes(-g.typeId);
      uniformWords += (count * bytes + 3) / 4;
    }
    row[0] = g.symbol[0] + g.object->stringOffset;
    row[1] = g.symbol[2];
    row[2] = static_cast<uint32_t>(g.typeId);
    row[3] = g.value / 4;
    // Names starting with "gl_" or "_zq_tg4_" get 0 here, all others 1.
    row[4] = StartsWith(g.name, "gl_") || StartsWith(g.name, "_zq_tg4_") ? 0 : 1;
    // The member suffix is looked up by the type's index within its own object.
    int64_t suffix = g.type != nullptr ? g.object->suffix[g.typeId - g.object->typeBase] : 0;
    int32_t length = ClampLength(static_cast<int64_t>(std::strlen(g.name)) + IndexSuffixLength(count, true) + suffix);
    if (length > s->longestUniformName) s->longestUniformName = length;
  }
  // The constant buffer's words must stay countable in its 32-bit size.
  if ((uniformWords + dataWords) * 4 > 0xFFFFFFFFll) return LinkFail(1954, "memory allocation error\n");
  s->uniformWords = static_cast<uint32_t>(uniformWords);
  return true;
}

// Entries are ordered by code, then by count.
bool Less(const ArrayTypeEntry& a, const ArrayTypeEntry& b) {
  return a.code != b.code ? a.code < b.code : a.count < b.count;
}

// A binary search finds the first entry that is not less than the new one; an equal entry there
// means a duplicate, which is skipped. The array was sized for every candidate, so the shift never
// runs past it.
void Insert(LinkedProgram* p, ArrayTypeEntry entry) {
  uint32_t low = 0;
  uint32_t high = p->arrayTypeCount;
  while (low < high) {
    uint32_t mid = (low + high) / 2;
    if (Less(p->arrayTypes[mid], entry)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  ArrayTypeEntry* at = p->arrayTypes + low;
  if (low < p->arrayTypeCount && at->code == entry.code && at->count == entry.count) return;
  std::memmove(at + 1, at, (p->arrayTypeCount - low) * sizeof(ArrayTypeEntry));
  *at = entry;
  ++p->arrayTypeCount;
}

// Visits built-in-typed uniform arrays of more than one element, then every type record with a
// negative word 7 and a word 6 above 1, which gives code r[5] and count r[6]. Both passes of
// BuildArrayTypes visit the same entries.
template <class F>
void ForEachArrayType(const LinkState* s, F f) {
  for (int32_t i = 0; i < s->globalCount; ++i) {
    const LinkGlobal& g = s->globals[i];
    if (SymbolSection(g.symbol) == 2 && g.type == nullptr && g.symbol[2] > 1) {
      f(ArrayTypeEntry{static_cast<uint32_t>(-g.typeId), g.symbol[2]});
    }
  }
  for (int32_t i = 0; i < s->objectCount; ++i) {
    const ObjectView& v = s->objects[i].view;
    for (int32_t t = 0; t < v.typeCount; ++t) {
      const uint32_t* r = TypeRecord(v, t);
      if (static_cast<int32_t>(r[7]) < 0 && r[6] > 1) f(ArrayTypeEntry{r[5], r[6]});
    }
  }
}

bool BuildArrayTypes(LinkState* s) {
  size_t candidates = 0;
  ForEachArrayType(s, [&candidates](ArrayTypeEntry) { ++candidates; });
  // With no candidates, arrayTypes stays null and the count stays 0, as zeroed by LinkBuildImage.
  if (candidates == 0) return true;
  LinkedProgram* p = s->program;
  p->arrayTypes = static_cast<ArrayTypeEntry*>(s->alloc(candidates * sizeof(ArrayTypeEntry)));
  if (p->arrayTypes == nullptr) return LinkFail(1672, "memory allocation error\n");
  ForEachArrayType(s, [p](ArrayTypeEntry e) { Insert(p, e); });
  return true;
}
}  // namespace

bool LinkBuildImage(LinkState* s) {
  // Types follow the strings, then come the attribute rows (one per index slot), then the uniform
  // rows (one per global).
  s->typesAt = s->stringStart + static_cast<uint32_t>(s->stringBytes / 4);
  s->typeTotal = 0;
  for (int32_t i = 0; i < s->objectCount; ++i) s->typeTotal += s->objects[i].view.typeCount;
  int64_t words = int64_t{s->typesAt} + int64_t{kTypeRecordWords} * s->typeTotal +
                  int64_t{kAttributeRowWords} * s->indexSlotTotal + int64_t{kUniformRowWords} * s->globalCount;
  // At most 2^28 words, so the image size in bytes (words * 4) still fits the 32-bit imageSize.
  if (words > (int64_t{1} << 28)) return LinkFail(1672, "memory allocation error\n");
  size_t bytes = sizeof(LinkedProgram) + static_cast<size_t>(words) * 4;
  void* block = s->alloc(bytes);
  if (block == nullptr) return LinkFail(1672, "memory allocation error\n");
  // Zeroed, so the reserved uniform area and the string padding hold no stale bytes.
  std::memset(block, 0, bytes);
  s->program = static_cast<LinkedProgram*>(block);
  // The image starts right behind the program record in the same block.
  s->image = reinterpret_cast<uint32_t*>(s->program + 1);
  s->imageWords = static_cast<uint32_t>(words);
  s->program->imageSize = s->imageWords * 4;
  s->program->image = s->image;
  s->attributeRowsAt = s->typesAt + kTypeRecordWords * static_cast<uint32_t>(s->typeTotal);
  s->uniformRowsAt = s->attributeRowsAt + kAttributeRowWords * static_cast<uint32_t>(s->indexSlotTotal);
  CopyObjects(s);
  WriteAttributeRows(s);
  // The uniform rows come first. If they fail, no array table is allocated.
  return WriteUniformRows(s) && BuildArrayTypes(s);
}
