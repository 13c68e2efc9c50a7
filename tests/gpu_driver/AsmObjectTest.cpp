// Shader assembler passes and object writer: the minimal object word for word, sections, the
// vertex shader's own varyings, labels and scopes, what is written and what is left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsmTestSupport.h"

using tg4test::Assemble;
using tg4test::CountingAllocator;
using tg4test::Result;

namespace {
class AsmObject : public ::testing::Test {
 protected:
  void SetUp() override { CountingAllocator::Reset(); }
  // Runs after the test body's locals are destroyed, each Result deleting its object, so any block
  // still counted here was never freed.
  void TearDown() override { EXPECT_EQ(0, CountingAllocator::live) << "blocks left"; }
};

// Compares the whole object a one-line fragment kernel produces, not just parsed fields, so a
// change in chunk order, padding or packing fails here first.
TEST_F(AsmObject, MinimalFragmentShaderWordForWord) {
  Result r = Assemble(".shadertype fragment\nmain: .func kernel\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  // Read as ReadObject walks it: a header whose length 32 covers the other 34 − 2 words, a 10-word
  // sections chunk, a one-word text chunk, a two-word string table, a types chunk with count 0, a
  // six-word symbols chunk, and an empty data chunk. The one symbol packs section 1, type
  // reference 0xB2 (178) and flags 2 into the word 0x0002B201.
  const std::vector<uint32_t> expected = {
      0xC1D00000, 32, 0xC1D00001, 10, 1,          1,          4, 0,          0,          0,          0, 0,
      0,          0,  0xC1D00002, 1,  0x000000CE, 0xC1D00003, 2, 0x6E69616D, 0x00000000, 0xC1D00004, 1, 0,
      0xC1D00005, 6,  1,          0,  0x0002B201, 4,          0, 0,          0xC1D00006, 0,
  };
  // parsed.words is the object reread little-endian byte by byte, so this comparison does not
  // depend on host byte order.
  EXPECT_EQ(expected, r.parsed.words);
  // 34 words × 4 bytes = 136.
  EXPECT_EQ(136u, r.object->size);
  // A successful assembly carries no info log: a null pointer and a zero length.
  EXPECT_EQ(nullptr, zq_tg4_get_shader_info_log(r.object));
  EXPECT_EQ(0u, zq_tg4_get_shader_info_log_length(r.object));
}

TEST_F(AsmObject, ShaderTypeAndSectionSizes) {
  // Three one-word instructions give the text size of 3 × 4 = 12 bytes. A static function with no
  // .globl leaves the symbols and the string table empty.
  Result lib = Assemble("f: .func static\nnop\nnop.stall\nnop\n");
  ASSERT_NE(nullptr, lib.object) << lib.error;
  EXPECT_EQ(2u, lib.parsed.shaderType);  // no .shadertype: a library
  EXPECT_EQ(0u, lib.parsed.entry);
  // The .stall qualifier changes only the word of its own instruction. Both plain nops keep the
  // same encoding.
  EXPECT_EQ((std::vector<uint32_t>{0xC0, 0xC2, 0xC0}), lib.parsed.text);
  EXPECT_EQ(12u, lib.parsed.sizes[0]);
  EXPECT_TRUE(lib.parsed.symbols.empty());
  EXPECT_TRUE(lib.parsed.strings.empty());

  // Repeating the same .shadertype is accepted. Only a different one is refused, as RefusedTexts
  // shows.
  Result vertex = Assemble(".shadertype vertex\n.shadertype vertex\nmain: .func static\nend\n");
  ASSERT_NE(nullptr, vertex.object) << vertex.error;
  EXPECT_EQ(0u, vertex.parsed.shaderType);
  EXPECT_EQ(0u, vertex.parsed.entry);          // main is not exported
  // Index 6 is the varying section in Object's order, so the vertex shader gets varyings it never
  // declared.
  EXPECT_EQ(20u, vertex.parsed.sizes[6]);      // gl_Position and gl_PointSize
  EXPECT_TRUE(vertex.parsed.symbols.empty());  // neither is referred to
}

// first and second both take offset 4 because nothing is emitted between them. last follows three
// one-word instructions, so it takes 3 × 4 = 12 with size 0.
TEST_F(AsmObject, LabelsTakeTheOffsetOfTheFollowingInstruction) {
  Result r = Assemble(
      ".shadertype fragment\n"
      "main: .func kernel\n"
      "nop\n"
      "first: .func kernel\n"
      "second:\n.func kernel\n"
      "nop.stall\n"
      "nop\n"
      "last: .func kernel\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  struct Expect {
    const char* name;
    int32_t value;
    uint32_t size;
  };
  const Expect cases[] = {{"main", 0, 4}, {"first", 4, 0}, {"second", 4, 4}, {"last", 12, 0}};
  for (const Expect& e : cases) {
    const tg4test::Symbol* s = r.parsed.Find(e.name);
    ASSERT_NE(nullptr, s) << e.name;
    EXPECT_EQ(1u, s->section) << e.name;
    EXPECT_EQ(e.value, s->value) << e.name;
    EXPECT_EQ(e.size, s->size) << e.name;
    EXPECT_EQ(2u, s->flags) << e.name;
    // Every function label shares the packed section, flags and type reference of the minimal
    // object's main.
    EXPECT_EQ(178u, s->typeRef) << e.name;
  }
  // Symbols in source order; names sorted in the string table.
  ASSERT_EQ(4u, r.parsed.symbols.size());
  EXPECT_EQ("main", r.parsed.symbols[0].name);
  EXPECT_EQ("last", r.parsed.symbols[3].name);
  // The two orders differ, so a symbol's name offset does not follow its position in the symbols
  // chunk.
  EXPECT_EQ((std::vector<std::string>{"first", "last", "main", "second"}), r.parsed.strings);
  EXPECT_EQ(1u, r.parsed.entry);
}

TEST_F(AsmObject, LocalLabelsAreScopedAndLeftOutUnlessUsed) {
  // Both functions define loop without a clash because labels are scoped by function (main::loop).
  // An unreferenced local label and a non-exported static function are both left out, so only main
  // is written.
  Result r = Assemble(
      "main: .func kernel\nloop: nop\nend\n"
      "helper: .func static\nloop: nop\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EXPECT_EQ((std::vector<std::string>{"main"}), r.parsed.strings);
  EXPECT_EQ(nullptr, r.parsed.Find("main::loop"));
  EXPECT_EQ(nullptr, r.parsed.Find("helper"));

  Result twice = Assemble("main: .func kernel\nloop: nop\nloop: end\n");
  EXPECT_EQ(nullptr, twice.object);
  EXPECT_EQ("*E: tg4_asm(4): main::loop is already defined\n", twice.error);
}

TEST_F(AsmObject, RefusedTexts) {
  const tg4test::Refusal cases[] = {
      {"loop: nop\n", "*E: tg4_asm(2): unknown function scope for label [loop]\n"},
      {"nop\n", "*E: tg4_asm(2): unknown function scope for instruction [nop]\n"},
      {"main: .func kernel\nfoo $r1\n", "*E: tg4_asm(3): unknown instruction foo\n"},
      {".bogus 1\n", "*E: tg4_asm(2): unknown directive bogus\n"},
      {".section const\nmain: .func kernel\n", "*E: tg4_asm(3): function label must be in .text section.\n"},
      {".section const\nx:\nnop\n",
       "*E: tg4_asm(4): critical parsing error (cur_section != _zq_tg4_asm_section_text)\n"},
      {"main: .func\n", "*E: tg4_asm(2): function type is missing [.func kernel|static]\n"},
      {"main: .func inline\n",
       "*E: tg4_asm(2): inline is not a valid function type. It must be one of [kernel|static]\n"},
      {".shadertype\n", "*E: tg4_asm(2): shadertype name is missing [.shadertype vertex/fragment/library]\n"},
      {".shadertype pixel\n", "*E: tg4_asm(2): pixel is unknown shadertype name\n"},
      {".shadertype vertex\n.shadertype fragment\n",
       "*E: tg4_asm(3): .shadertype is overwritten, it's already defined as vertex shader\n"},
      {".shadertype library\n.shadertype vertex\n",
       "*E: tg4_asm(3): .shadertype is overwritten, it's already defined as shader library\n"},
      {".section\n", "*E: tg4_asm(2): section name is missing [.section section_name]\n"},
      {".section rom\n", "*E: tg4_asm(2): rom is unknown section name\n"},
      {".shadertype vertex\n.section global\n", "*E: tg4_asm(3): .global section is not allowed in shader\n"},
      {".shadertype vertex\n.section shared\n", "*E: tg4_asm(3): .shared section is not allowed in shader\n"},
      {".shadertype fragment\n.section attribute\n",
       "*E: tg4_asm(3): .attribute section is not allowed in fragment shader\n"},
      {".section attribute\n", "*E: tg4_asm(2): .attribute section is not allowed in shader library\n"},
      {".section varying\n", "*E: tg4_asm(2): .varying section is not allowed in shader library\n"},
      {"main: .func kernel\nend.stall\n", "*E: tg4_asm(3): end instruction does not have qualifier: end\n"},
      {"main: .func kernel\nend 1\n", "*E: tg4_asm(3): too many operands: end\n"},
      {"main: .func kernel\nnop.p0\n", "*E: tg4_asm(3): Check instruction qualifier: nop[.stall]\n"},
      {".shadertype vertex\n.section const\ngl_Position:\n",
       "*E: tg4_asm(-1): vertex shader must have gl_Position as varying\n"},
      {".shadertype vertex\n.section varying\nv:\n", "*E: tg4_asm(4): The varying is defined by forbidden type\n"},
      {".shadertype vertex\n.section attribute\na:\n", "*E: tg4_asm(4): The attribute is defined by forbidden type\n"},
  };
  // The template overload takes the row count from the array.
  tg4test::ExpectRefusals(cases);
}

// A 1019-character function name is accepted and one of 1020 is refused. A two-character label
// under the accepted name is also refused, since its scoped name joins both with "::" into 1019 +
// 2 + 2 = 1023 characters.
TEST_F(AsmObject, ScopeNamesBeyondTheirBufferAreRefused) {
  std::string function(1019, 'f');
  std::string label(2, 'l');
  Result fits = Assemble(function + ": .func kernel\nend\n");
  ASSERT_NE(nullptr, fits.object) << fits.error;
  Result longFunction = Assemble(function + "g: .func kernel\nend\n");
  EXPECT_EQ("*E: tg4_asm(2): scope name is too long (at most 1021 characters)\n", longFunction.error);
  Result longLabel = Assemble(function + ": .func kernel\n" + label + ": end\n");
  EXPECT_EQ("*E: tg4_asm(3): scope name is too long (at most 1021 characters)\n", longLabel.error);
}

TEST_F(AsmObject, NullAllocatorOrFreeIsACriticalError) {
  char buffer[128];
  // The buffer is set by hand because Assemble is not used here. It is unset at the end so later
  // calls never write into this stack array.
  _zq_tg4_asm_seterror_buffer(sizeof buffer, buffer);
  const char* text = "tg4_asm V1.0\nmain: .func kernel\nend\n";
  // The numbers in the messages are the assembler's own codes and only their exact text is
  // checked.
  EXPECT_EQ(nullptr, _zq_tg4_asm_do_(text, nullptr, CountingAllocator::Free, nullptr));
  EXPECT_STREQ("*E: tg4_asm(-1): critical error (4098)\n", buffer);
  EXPECT_EQ(nullptr, _zq_tg4_asm_do_(text, CountingAllocator::Alloc, nullptr, nullptr));
  EXPECT_STREQ("*E: tg4_asm(-1): critical error (4103)\n", buffer);
  _zq_tg4_asm_seterror_buffer(0, nullptr);
}

// The first run counts the allocations a full assembly makes. Then each allocation in turn is made
// to fail, and every run must return no object, set an error and leave no block live, which proves
// each failure path frees everything allocated before it.
TEST_F(AsmObject, EveryFailedAllocationFailsCleanly) {
  const char* text = "tg4_asm V1.0\n.shadertype vertex\nmain: .func kernel\nloop: nop\nend\n";
  char buffer[128];
  _zq_tg4_asm_seterror_buffer(sizeof buffer, buffer);
  ShaderObject* whole = _zq_tg4_asm_do_(text, CountingAllocator::Alloc, CountingAllocator::Free, nullptr);
  ASSERT_NE(nullptr, whole);
  zq_tg4_delete_shader(whole, CountingAllocator::Free);
  int calls = CountingAllocator::calls;
  for (int n = 1; n <= calls; ++n) {
    // Reset also zeros live and calls, so each round counts from a clean start and fails exactly
    // its nth allocation.
    CountingAllocator::Reset(n);
    ShaderObject* object = _zq_tg4_asm_do_(text, CountingAllocator::Alloc, CountingAllocator::Free, nullptr);
    EXPECT_EQ(nullptr, object) << "allocation " << n;
    EXPECT_NE(nullptr, _zq_tg4_asm_geterror_()) << "allocation " << n;
    EXPECT_EQ(0, CountingAllocator::live) << "allocation " << n;
    // The object is null here, so this checks that deleting a null object is accepted.
    zq_tg4_delete_shader(object, CountingAllocator::Free);
  }
  _zq_tg4_asm_seterror_buffer(0, nullptr);
}

TEST_F(AsmObject, CompileEntryGivesNoObject) {
  // The log's earlier content is not checked afterwards.
  char log[64] = "previous";
  EXPECT_EQ(nullptr, zq_tg4_llvm_compile("void main() {}", 1, log, sizeof log));
  EXPECT_EQ(nullptr, zq_tg4_compile_shader("void main() {}", 14, 1, CountingAllocator::Alloc, CountingAllocator::Free,
                                           sizeof log, log));
  // Neither compile entry touched the allocator.
  EXPECT_EQ(0, CountingAllocator::calls);
  EXPECT_EQ(nullptr, zq_tg4_get_shader_info_log(nullptr));
  EXPECT_EQ(0u, zq_tg4_get_shader_info_log_length(nullptr));
  zq_tg4_delete_shader(nullptr, CountingAllocator::Free);
}

}  // namespace
