// Test support for the shader assembler: counting allocator, assembly helper, chunk reader.
#include "AsmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tg4test {

int CountingAllocator::live = 0;
int CountingAllocator::calls = 0;
int CountingAllocator::failAt = 0;

// calls counts every attempt, including the refused one. With failAt 0 nothing is refused because
// calls is already at least 1 when compared. live only counts blocks actually returned.
void* CountingAllocator::Alloc(size_t bytes) {
  ++calls;
  if (calls == failAt) return nullptr;
  void* block = std::malloc(bytes);
  if (block != nullptr) ++live;
  return block;
}

// Freeing null leaves live unchanged, so callers may pass null blocks.
void CountingAllocator::Free(void* block) {
  if (block == nullptr) return;
  --live;
  std::free(block);
}

// Linear search returning the first symbol with that name, or null.
const Symbol* Object::Find(const std::string& name) const {
  for (const Symbol& s : symbols) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

namespace {
// Reads chunk payloads in order, failing the test on any break of the format.
struct Reader {
  const std::vector<uint32_t>& w;
  size_t at = 0;
  bool ok = true;

  // Reads a tag word and a length word, then the payload. A wrong tag is reported but reading goes
  // on. A chunk running past the object sets ok, returns empty and leaves at unmoved so later
  // chunks fail too.
  std::vector<uint32_t> Chunk(uint32_t tag) {
    if (at + 2 > w.size()) {
      ADD_FAILURE() << "object ends before chunk " << std::hex << tag;
      ok = false;
      return {};
    }
    EXPECT_EQ(tag, w[at]) << "chunk tag at word " << at;
    uint32_t length = w[at + 1];
    at += 2;
    if (at + length > w.size()) {
      ADD_FAILURE() << "chunk " << std::hex << tag << " runs past the object";
      ok = false;
      return {};
    }
    std::vector<uint32_t> payload(w.begin() + at, w.begin() + at + length);
    at += length;
    return payload;
  }
};

// strnlen is bounded by the table end. A name with no terminator is reported and returned up to
// the end of the table.
std::string StringAt(const std::vector<uint8_t>& table, uint32_t offset) {
  if (offset >= table.size()) {
    ADD_FAILURE() << "name offset " << offset << " outside the string table";
    return "";
  }
  const char* start = reinterpret_cast<const char*>(table.data()) + offset;
  size_t n = strnlen(start, table.size() - offset);
  EXPECT_LT(offset + n, table.size()) << "name at " << offset << " has no terminator";
  return std::string(start, n);
}

// Low byte first: 0x04030201 becomes 1, 2, 3, 4.
std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes;
  for (uint32_t v : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return bytes;
}

// Start offsets of the names in the string table, which must be distinct and sorted.
std::vector<uint32_t> ReadStrings(const std::vector<uint8_t>& table, std::vector<std::string>* names) {
  std::vector<uint32_t> starts;
  size_t at = 0;
  while (at < table.size() && table[at] != 0) {  // a zero byte here starts the padding
    starts.push_back(static_cast<uint32_t>(at));
    names->push_back(StringAt(table, static_cast<uint32_t>(at)));
    at += names->back().size() + 1;
  }
  for (size_t i = at; i < table.size(); ++i) EXPECT_EQ(0, table[i]) << "string table padding";
  EXPECT_LT(table.size() - at, 4u) << "string table longer than its names";
  for (size_t i = 1; i < names->size(); ++i) {
    EXPECT_LT(std::strcmp((*names)[i - 1].c_str(), (*names)[i].c_str()), 0) << "string table order";
  }
  return starts;
}
}  // namespace

// A null shader gives an empty Object. The payload must start right after the ShaderObject header.
Object ReadObject(const ShaderObject* shader) {
  Object o;
  if (shader == nullptr) return o;
  EXPECT_EQ(0u, shader->size % 4);
  EXPECT_EQ(reinterpret_cast<const unsigned int*>(shader + 1), shader->object);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(shader->object);
  for (uint32_t i = 0; i < shader->size / 4; ++i) {
    o.words.push_back(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                      static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
  }
  Reader r{o.words};
  // The header chunk is checked here, not through Chunk, because its length covers every later
  // chunk rather than coming before them.
  if (o.words.size() < 2 || o.words[0] != 0xC1D00000u || o.words[1] != o.words.size() - 2) {
    ADD_FAILURE() << "header chunk does not cover the object";
    return o;
  }
  // Starts the nested chunks right after the header's tag and length.
  r.at = 2;
  std::vector<uint32_t> sections = r.Chunk(0xC1D00001u);
  if (sections.size() != 10) {
    ADD_FAILURE() << "sections chunk of " << sections.size() << " words";
    return o;
  }
  o.shaderType = sections[0];
  o.entry = sections[1];
  for (int i = 0; i < 8; ++i) {
    o.sizes[i] = sections[2 + i];
    EXPECT_EQ(0u, o.sizes[i] % 4) << "section size " << i;
  }
  EXPECT_LE(o.shaderType, 2u);
  o.text = r.Chunk(0xC1D00002u);
  EXPECT_EQ(o.sizes[0], 4 * o.text.size());
  std::vector<uint8_t> table = Bytes(r.Chunk(0xC1D00003u));
  std::vector<uint32_t> starts = ReadStrings(table, &o.strings);

  // The first word is the type count, followed by nine words per type.
  std::vector<uint32_t> types = r.Chunk(0xC1D00004u);
  if (types.empty() || types.size() != 9 * types[0] + 1) {
    ADD_FAILURE() << "types chunk length";
  } else {
    for (uint32_t i = 0; i < types[0]; ++i) {
      const uint32_t* t = &types[1 + 9 * i];
      Type type;
      type.name = StringAt(table, t[0]);
      // upper_bound finds the last name start at or before the offset, so a type name pointing
      // into a stored string gets that whole string. If "a.b" starts at 0, offset 2 gives name "b"
      // and fullName "a.b".
      auto start = std::upper_bound(starts.begin(), starts.end(), t[0]);
      type.fullName = start == starts.begin() ? "" : StringAt(table, *(start - 1));
      type.elementSize = t[1];
      type.scalarCount = t[2];
      type.leafCount = t[3];
      type.offset = t[4];
      type.code = static_cast<int32_t>(t[5]);
      type.elementCount = static_cast<int32_t>(t[6]);
      type.firstMember = static_cast<int32_t>(t[7]);
      type.nextMember = static_cast<int32_t>(t[8]);
      // Member links are -1 or an index within the type count.
      EXPECT_GE(type.firstMember, -1);
      EXPECT_LT(type.firstMember, static_cast<int32_t>(types[0]));
      EXPECT_GE(type.nextMember, -1);
      EXPECT_LT(type.nextMember, static_cast<int32_t>(types[0]));
      o.types.push_back(type);
    }
  }

  // A count word, then per symbol five words followed by as many reference words as its fifth word
  // says.
  std::vector<uint32_t> symbols = r.Chunk(0xC1D00005u);
  size_t at = 1;
  uint32_t count = symbols.empty() ? 0 : symbols[0];
  // Stops at a record that would run past the chunk. The length check after the loop then reports
  // it.
  for (uint32_t i = 0; i < count && at + 5 <= symbols.size(); ++i) {
    Symbol s;
    s.name = StringAt(table, symbols[at]);
    // Unlike type names, a symbol name must start exactly at a name boundary.
    EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), symbols[at])) << s.name;
    // Low byte section, next byte type reference, top 16 bits flags. 0x0002B201 gives 1, 178 and
    // 2.
    s.section = symbols[at + 1] & 0xFF;
    s.typeRef = (symbols[at + 1] >> 8) & 0xFF;
    s.flags = symbols[at + 1] >> 16;
    s.size = symbols[at + 2];
    s.value = static_cast<int32_t>(symbols[at + 3]);
    uint32_t refs = symbols[at + 4];
    at += 5;
    EXPECT_GE(s.section, 1u);
    EXPECT_LE(s.section, 9u);
    EXPECT_NE(0u, s.flags & 3) << s.name << " written without a reason";
    EXPECT_EQ(0u, s.flags & ~3u);
    EXPECT_TRUE(s.typeRef == 178 || s.typeRef < o.types.size() || s.typeRef >= 180) << s.name;
    for (uint32_t k = 0; k < refs && at < symbols.size(); ++k, ++at) {
      s.references.push_back(symbols[at]);
      // The low 28 bits of a reference must index a word of the text.
      EXPECT_LT(symbols[at] & 0x0FFFFFFF, o.text.size()) << "reference past the text";
    }
    o.symbols.push_back(s);
  }
  EXPECT_EQ(symbols.size(), at) << "symbols chunk length";
  std::vector<uint32_t> data = r.Chunk(0xC1D00006u);
  EXPECT_EQ(o.sizes[7], 4 * data.size());
  o.data = Bytes(data);
  // Nothing may follow the data chunk.
  EXPECT_EQ(o.words.size(), r.at) << "words after the last chunk";
  return o;
}

Result AssembleText(const std::string& text) {
  // Static, so the registered buffer outlives the call. It is cleared so a message from an earlier
  // run is never read back.
  static char buffer[512];
  buffer[0] = '\0';
  _zq_tg4_asm_seterror_buffer(sizeof buffer, buffer);
  Result r;
  r.object = _zq_tg4_asm_do_(text.c_str(), CountingAllocator::Alloc, CountingAllocator::Free, nullptr);
  r.error = _zq_tg4_asm_geterror_() != nullptr ? buffer : "";
  // The buffer is detached before ReadObject so nothing later writes into it.
  _zq_tg4_asm_seterror_buffer(0, nullptr);
  if (r.object != nullptr) r.parsed = ReadObject(r.object);
  return r;
}

Result Assemble(const std::string& body) { return AssembleText("tg4_asm V1.0\n" + body); }

// Checks every row rather than stopping at the first mismatch.
void ExpectRefusals(const Refusal* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    Result r = Assemble(rows[i].body);
    EXPECT_EQ(nullptr, r.object) << rows[i].body;
    EXPECT_EQ(rows[i].message, r.error) << rows[i].body;
  }
}

}  // namespace tg4test
