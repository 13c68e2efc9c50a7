// Objects the linker must refuse: damaged lengths, counts, names and links read against the
// object's size, and hand-built objects for the checks the assembler never lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkTestSupport.h"

using tg4test::CountingAllocator;
using tg4test::kFragmentMain;
using tg4test::kVertexMain;
using tg4test::Linked;
using tg4test::Objects;

namespace {
// The LinkTest base resets the counting allocator before each test, so every case here also checks
// that a refused link gives back all it took.
class LinkObject : public tg4test::LinkTest {};

// The one message for an object whose layout fails its checks; tests compare the whole string,
// trailing newline included.
const char kInvalid[] = "*E: tg4_link(826): Invalid shader\n";

// An object written word by word: main first in the names, then the test's own symbols.
struct Hand {
  // Goes to word 4 of the object; the rows of the last test put type 0 in the vertex list and
  // other types in the fragment list.
  uint32_t shaderType = 1;
  std::vector<uint32_t> text = {0xCE};
  std::vector<std::string> names = {"main"};
  bool hasTypes = true;
  std::vector<uint32_t> types;  // records of 9 words
  // main's record, the same five-word layout Symbol writes: name offset 0, a packed word with
  // section 1 in the low byte, 0xB2 in bits 8-15 and 2 from bit 16, size 4, a zero word, and a
  // reference count of 0.
  std::vector<uint32_t> symbols = {0, 0x0002B201, 4, 0, 0};
  // Kept apart from symbols because references make records vary in length, so the record count
  // cannot be read off the word count.
  uint32_t symbolCount = 1;

  // Returns the byte offset the new name gets in the string chunk: with names {"main"}, Name("u")
  // returns 4 + 1 = 5.
  uint32_t Name(const std::string& name) {
    uint32_t at = 0;
    for (const std::string& n : names) at += static_cast<uint32_t>(n.size()) + 1;
    names.push_back(name);
    return at;
  }
  void Symbol(const std::string& name, uint32_t section, uint32_t typeByte, uint32_t size,
              std::vector<uint32_t> refs = {}) {
    uint32_t offset = Name(name);
    // The fifth word is the reference count, and the reference words follow it at once, so a
    // record is 5 + refs.size() words.
    for (uint32_t w : {offset, section | typeByte << 8 | 2u << 16, size, 0u, static_cast<uint32_t>(refs.size())}) {
      symbols.push_back(w);
    }
    symbols.insert(symbols.end(), refs.begin(), refs.end());
    ++symbolCount;
  }
  // Lays out chunk 0 (tag, then the length of everything after its first two words), chunk 1 with
  // ten words, chunk 2 with the text, then the strings, the optional types, the symbols, and an
  // empty end chunk.
  std::vector<uint32_t> Words() const {
    std::string bytes;
    for (const std::string& n : names) bytes += n + '\0';
    while (bytes.size() % 4 != 0) bytes += '\0';
    std::vector<uint32_t> w = {
        0xC1D00000, 0, 0xC1D00001, 10, shaderType, 1,          static_cast<uint32_t>(text.size() * 4), 0, 0,
        0,          0, 0,          0,  0,          0xC1D00002, static_cast<uint32_t>(text.size())};
    w.insert(w.end(), text.begin(), text.end());
    w.push_back(0xC1D00003);
    w.push_back(static_cast<uint32_t>(bytes.size() / 4));
    for (size_t i = 0; i < bytes.size(); i += 4) {
      // Little-endian packing, first byte lowest; the fourth byte is widened to uint32_t before
      // the shift by 24, because a byte of 0x80 or more would not fit a promoted int when shifted
      // that far.
      w.push_back(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                  static_cast<uint8_t>(bytes[i + 2]) << 16 |
                  static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 3])) << 24);
    }
    if (hasTypes) {
      w.push_back(0xC1D00004);
      // The chunk length counts the record-count word plus the records, and the count is
      // types.size() / 9.
      w.push_back(static_cast<uint32_t>(1 + types.size()));
      w.push_back(static_cast<uint32_t>(types.size() / 9));
      w.insert(w.end(), types.begin(), types.end());
    }
    w.push_back(0xC1D00005);
    w.push_back(static_cast<uint32_t>(1 + symbols.size()));
    w.push_back(symbolCount);
    w.insert(w.end(), symbols.begin(), symbols.end());
    w.push_back(0xC1D00006);
    w.push_back(0);
    // Patched last, once the size is known: for a 34-word object this gives 32.
    w[1] = static_cast<uint32_t>(w.size() - 2);
    return w;
  }
};

// Requires that an error string comes back exactly when no program does; the program itself is
// freed when l leaves scope.
std::string LinkWithFragment(const ShaderObject& fragment, Objects* o) {
  o->AddVertex(kVertexMain);
  o->fragment.push_back(fragment);
  Linked l = tg4test::Link(*o);
  EXPECT_EQ(l.error.empty(), l.program != nullptr);
  return l.error;
}

// A fresh Objects per call, so the built block lives until the link has returned.
std::string LinkWords(const std::vector<uint32_t>& fragment) {
  Objects o;
  return LinkWithFragment(o.Build(fragment), &o);
}

TEST_F(LinkObject, DamagedAssembledObjectsAreRefused) {
  Objects source;
  // The positions damaged below read this layout as: 0-15 header and sections chunk (15 holds the
  // text word count), 16 text, 17-20 strings with "main" in 19-20, 21-23 types with count 0, 24-31
  // symbols with main's record at 27-31, 32-33 end chunk.
  const std::vector<uint32_t> good = tg4test::WordsOf(source.Add(kFragmentMain));
  ASSERT_EQ(34u, good.size());
  EXPECT_EQ("", LinkWords(good));
  struct Damage {
    size_t word;
    uint32_t value;
    const char* what;
  };
  // Worked limits: 34 words leave 32 after the first two, so a chunk-0 length of 33 overruns; the
  // strings take 8 bytes, so a name offset of 8 points at their end.
  const Damage cases[] = {
      {1, 0, "chunk-0 length zero"},
      {1, 33, "chunk-0 length past the object"},
      {2, 0xC1D00009, "no sections chunk"},
      {3, 9, "sections chunk too short"},
      {15, 1000, "text length past the object"},
      {6, 8, "text size against the text chunk"},
      {23, 5, "type count past its chunk"},
      {26, 2, "symbol count past its chunk"},
      {31, 5, "reference count past its chunk"},
      {27, 8, "name offset past the strings"},
      {28, 0x00020001, "type reference past the types"},
  };
  for (const Damage& d : cases) {
    std::vector<uint32_t> words = good;
    // Exactly one word differs from the good object in each case.
    words[d.word] = d.value;
    EXPECT_EQ(kInvalid, LinkWords(words)) << d.what;
  }
  std::vector<uint32_t> unterminated = good;
  // Both string words become non-zero bytes, so "main" has no terminator inside the chunk.
  unterminated[19] = unterminated[20] = 0x41414141;
  EXPECT_EQ(kInvalid, LinkWords(unterminated));
  // The size word of the block bounds the reads, whatever the chunks claim.
  Objects o;
  ShaderObject cut = o.Build(good);
  // 120 bytes drop words 30-33 while chunk 0 still claims 32 words.
  cut.size = 30 * 4;
  EXPECT_EQ(kInvalid, LinkWithFragment(cut, &o));
  Objects tiny;
  ShaderObject four = tiny.Build(good);
  four.size = 4;
  EXPECT_EQ(kInvalid, LinkWithFragment(four, &tiny));
  Objects none;
  // The size claims 136 bytes, 34 words, but there is no block to read.
  EXPECT_EQ(kInvalid, LinkWithFragment(ShaderObject{136, nullptr, nullptr, 0}, &none));
}

TEST_F(LinkObject, HandBuiltReferencesAndTypesAreChecked) {
  Hand valid;
  valid.Symbol("u", 2, 0, 1, {0x40000000});  // a uniform of type 0 referred to by the first word
  valid.types = {0, 16, 4, 1, 0, 4, 1, 0xFFFFFFFF, 0xFFFFFFFF};
  // Three words, so a reference whose low bits name word 0 lands inside the text.
  valid.text = {0x00000001, 0, 0xCE};
  EXPECT_EQ("", LinkWords(valid.Words()));

  Hand pastText = valid;
  pastText.symbols.back() = 3;  // word 3 of a three-word text
  EXPECT_EQ(kInvalid, LinkWords(pastText.Words()));

  Hand loop = valid;
  // Two records: word 7 of record 0 names record 1, and word 8 of record 1 names record 1 again.
  loop.types = {0, 16, 4, 1, 0, -1u, 1, 1, 0xFFFFFFFF, 0, 16, 4, 1, 0, 4, 1, 0xFFFFFFFF, 1};
  EXPECT_EQ(kInvalid, LinkWords(loop.Words())) << "a next-member chain that loops";
  Hand nested = valid;
  nested.types = {0, 16, 4, 1, 0, -1u, 1, 0, 0xFFFFFFFF};
  EXPECT_EQ(kInvalid, LinkWords(nested.Words())) << "a type that is its own member";
  Hand link = valid;
  // Word 7 names record 7 while the chunk holds only record 0.
  link.types = {0, 16, 4, 1, 0, -1u, 1, 7, 0xFFFFFFFF};
  EXPECT_EQ(kInvalid, LinkWords(link.Words())) << "a member link past the types";
  Hand zero = valid;
  // Word 6 carries the element count that the zero case sets to 0.
  zero.types = {0, 16, 4, 1, 0, 4, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(kInvalid, LinkWords(zero.Words())) << "an element count of 0";

  // 2^24 globals of 4,278,255,361 bytes times 257 elements: 2^64 + 2^24 bytes, which 64-bit
  // arithmetic would wrap to a plausible 16 MiB.
  Hand wrapped = valid;
  // Counting back from the end of u's record: the reference, the reference count, the zero word,
  // then the size word set here.
  wrapped.symbols[wrapped.symbols.size() - 4] = 1u << 24;
  wrapped.types = {0, 4278255361u, 4, 1, 0, 4, 257, 0xFFFFFFFF, 0xFFFFFFFF};
  // This check names the symbol in its message instead of writing kInvalid.
  EXPECT_EQ("*E: tg4_link(910): invalid type (u)\n", LinkWords(wrapped.Words())) << "a size past 64 bits";
}

TEST_F(LinkObject, ChecksTheAssemblerNeverLetsThrough) {
  struct Row {
    uint32_t shaderType;
    const char* name;
    uint32_t section, typeByte, size;
    bool hasTypes;
    const char* message;
  };
  const Row rows[] = {
      {1, "a", 6, 252, 1, true, "*E: tg4_link(623): .attribute section is not allowed in fragment shader\n"},
      {0, "a", 6, 248, 1, true, "*E: tg4_link(634): .attribute must be one of {float,vec2,vec3,vec4,mat2,mat3,mat4}\n"},
      {0, "a", 6, 252, 0, true, "*E: tg4_link(640): Invalid attribute label (a)\n"},
      {1, "v", 7, 248, 1, true, "*E: tg4_link(720): .varying must be one of {float,vec2,vec3,vec4,mat2,mat3,mat4}\n"},
      {1, "v", 7, 252, 0, true, "*E: tg4_link(734): Invalid varying label (v)\n"},
      {1, "u", 2, 216, 1, true, "*E: tg4_link(910): invalid type (u)\n"},
      {1, "u", 2, 252, 0x40000000, true, "*E: tg4_link(910): invalid type (u)\n"},
      {1, "u", 2, 0, 1, false, "*E: tg4_link(887): critical error (u)\n"},
  };
  for (const Row& r : rows) {
    Hand h;
    h.shaderType = r.shaderType;
    h.hasTypes = r.hasTypes;
    h.Symbol(r.name, r.section, r.typeByte, r.size);
    Objects o;
    ShaderObject built = o.Build(h.Words());
    // A type-0 object takes the vertex place beside an assembled fragment main; any other goes in
    // as the fragment.
    if (r.shaderType == 0) {
      o.vertex.push_back(built);
      o.AddFragment(kFragmentMain);
    } else {
      o.AddVertex(kVertexMain);
      o.fragment.push_back(built);
    }
    Linked l = tg4test::Link(o);
    EXPECT_EQ(nullptr, l.program) << r.message;
    EXPECT_EQ(r.message, l.error);
  }
}

}  // namespace
