// Reads a shader object's chunks for the linker. The object's size bounds every read: a chunk,
// record, reference or name that reaches past it makes the object one the linker refuses.
#include <cstring>

#include "asm/Object.h"
#include "link/LinkObject.h"

namespace {
// The first chunk met for one recognised tag: where its payload starts and how many words it
// holds. A tag the object lacks leaves found false and length 0.
struct Chunk {
  const uint32_t* payload = nullptr;
  uint32_t length = 0;
  bool found = false;
};

// A name offset fits only when a zero byte lies between it and the end of the string chunk, so
// strcmp and strlen on it stop inside the object. With 8 string bytes, offset 8 fails and offset 5
// needs a zero in bytes 5 to 7.
bool NameFits(const ObjectView& view, uint32_t offset) {
  return offset < view.stringBytes && std::memchr(view.strings + offset, 0, view.stringBytes - offset) != nullptr;
}

bool ReadTypes(const Chunk& chunk, ObjectView* view) {
  if (!chunk.found) return true;
  // Word 0 is the record count, kept below 2^31 so it fits typeCount. Each record takes 9 words,
  // summed in 64 bits, so 2 records need a length of at least 19.
  if (chunk.length < 1 || chunk.payload[0] > 0x7FFFFFFFu) return false;
  uint64_t count = chunk.payload[0];
  if (1 + 9 * count > chunk.length) return false;
  if (count > 0 && view->strings == nullptr) return false;
  view->types = chunk.payload + 1;
  view->typeCount = static_cast<int32_t>(count);
  for (int32_t i = 0; i < view->typeCount; ++i) {
    const uint32_t* t = TypeRecord(*view, i);
    int32_t first = static_cast<int32_t>(t[7]);
    int32_t next = static_cast<int32_t>(t[8]);
    if (!NameFits(*view, t[0])) return false;
    // Member links t[7] and t[8] must be -1 or an index into this table; loops among them are not
    // checked here.
    if (first < -1 || first >= view->typeCount || next < -1 || next >= view->typeCount) return false;
    // Element and leaf counts divide names and places in the queries.
    if (static_cast<int32_t>(t[3]) < 1 || static_cast<int32_t>(t[6]) < 1) return false;
  }
  return true;
}

bool ReadSymbols(const Chunk& chunk, ObjectView* view) {
  if (!chunk.found) return true;
  if (chunk.length < 1) return false;
  view->symbols = chunk.payload + 1;
  // The count is not bounded by itself, but each record needs at least 5 words, so the loop fails
  // once records run past the chunk.
  view->symbolCount = chunk.payload[0];
  uint64_t at = 1;
  for (uint32_t i = 0; i < view->symbolCount; ++i) {
    if (at + 5 > chunk.length) return false;
    const uint32_t* s = chunk.payload + at;
    // A record is 5 words followed by s[4] reference words; 64-bit offsets keep a huge s[4] from
    // wrapping the test.
    if (at + 5 + s[4] > chunk.length) return false;
    if (view->strings != nullptr && !NameFits(*view, s[0])) return false;
    int32_t typeReference = SymbolTypeReference(s);
    // Only an upper bound is checked here.
    if (view->types != nullptr && typeReference >= view->typeCount) return false;
    for (uint32_t k = 0; k < s[4]; ++k) {
      // The low 28 bits of a reference are a word offset into the text chunk, which PatchReference
      // adds to the object's base; the top 4 bits are the patch kind.
      if ((s[5 + k] & 0x0FFFFFFFu) >= view->textWords) return false;
    }
    at += 5 + s[4];
  }
  return true;
}
}  // namespace

bool ReadObjectView(const ShaderObject* object, ObjectView* view) {
  *view = ObjectView{};
  if (object == nullptr || object->object == nullptr || object->size < 8) return false;
  const uint32_t* words = object->object;
  uint32_t total = object->size / 4;
  uint32_t length = words[1];
  // Word 1 is the length of the chunk area that starts at word 2; a size of at least 8 keeps total
  // - 2 from wrapping.
  if (length == 0 || length > total - 2) return false;
  Chunk chunks[7];
  uint64_t end = 2 + uint64_t{length};
  for (uint64_t at = 2; at < end;) {
    if (at + 2 > end) return false;
    uint32_t tag = words[at];
    uint32_t size = words[at + 1];
    if (at + 2 + size > end) return false;
    // Only the first chunk of a tag in the kept range is used; other tags and repeats are stepped
    // over.
    if (tag >= ASM_CHUNK_SECTIONS && tag <= ASM_CHUNK_DATA && !chunks[tag - ASM_CHUNK_HEADER].found) {
      chunks[tag - ASM_CHUNK_HEADER] = Chunk{words + at + 2, size, true};
    }
    at += 2 + uint64_t{size};
  }
  const Chunk& sections = chunks[ASM_CHUNK_SECTIONS - ASM_CHUNK_HEADER];
  if (!sections.found || sections.length < kSectionsWords) return false;
  view->sections = sections.payload;
  const Chunk& text = chunks[ASM_CHUNK_TEXT - ASM_CHUNK_HEADER];
  const Chunk& data = chunks[ASM_CHUNK_DATA - ASM_CHUNK_HEADER];
  // The layout counts code and data by the section sizes, the copy by the chunks: they must agree.
  if (view->sections[2] % 4 != 0 || view->sections[2] / 4 != text.length) return false;
  if (view->sections[9] % 4 != 0 || view->sections[9] / 4 != data.length) return false;
  view->text = text.payload;
  view->textWords = text.length;
  view->data = data.payload;
  view->dataWords = data.length;
  const Chunk& strings = chunks[ASM_CHUNK_STRINGS - ASM_CHUNK_HEADER];
  // Strings are set before types and symbols are read, because both check their name offsets
  // against them.
  if (strings.found) {
    view->strings = reinterpret_cast<const char*>(strings.payload);
    view->stringWords = strings.length;
    view->stringBytes = strings.length * 4;
  }
  // Types come before symbols because symbol records are checked against typeCount.
  return ReadTypes(chunks[ASM_CHUNK_TYPES - ASM_CHUNK_HEADER], view) &&
         ReadSymbols(chunks[ASM_CHUNK_SYMBOLS - ASM_CHUNK_HEADER], view);
}
