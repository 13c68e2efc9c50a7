// Assembler directives: their effects on sections, symbols, types and data, the attribute and
// varying layout they make possible, and every refusal with its exact message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsmTestSupport.h"

using tg4test::Assemble;
using tg4test::CountingAllocator;
using tg4test::Result;
using tg4test::Symbol;

namespace {
// Each test assembles a short source with Assemble and checks the parsed object: section sizes,
// symbol fields, type descriptions and data bytes, or the exact error text when the source is
// refused. The enum indexes `parsed.sizes`, while a symbol's `section` field is one more than
// these indices (const labels show 2 against kConst 1, data labels 8 against kData 7). Uniform
// labels land in the const section, since `u` counts toward kConst. The fixture also fails any
// test whose assembly leaves allocator blocks live.
enum Section { kText, kConst, kShared, kLocal, kGlobal, kAttribute, kVarying, kData };

// CountingAllocator's counters are global, so SetUp zeroes them and TearDown then sees only this
// test's leaks.
class AsmDirective : public ::testing::Test {
 protected:
  void SetUp() override { CountingAllocator::Reset(); }
  void TearDown() override { EXPECT_EQ(0, CountingAllocator::live) << "blocks left"; }
};

// A missing symbol records one failure here and returns a static empty Symbol, so the field checks
// after it fail instead of dereferencing null.
const Symbol& Find(const Result& r, const char* name) {
  static const Symbol none{};
  const Symbol* s = r.parsed.Find(name);
  EXPECT_NE(nullptr, s) << name << " not written";
  return s != nullptr ? *s : none;
}

// `.align n` pads to 2^n bytes: u (4) and c (13) make 17, `.align 4` pads to 32, x adds 3 × 16 =
// 48 to reach 80 (k's value), and k's 8 bytes end the section at 88.
TEST_F(AsmDirective, SectionSizesFromSizeTypeAndAlign) {
  Result r = Assemble(
      ".section uniform\nu: .size 4\n"
      ".section const\nc: .size 13\n"
      ".align 4\n"            // 17 bytes round up to 32
      "x: .type vec4, #3\n"   // 48 more
      "k: .type lowp vec4\n"  // lp-vec4: 8 bytes
      ".section local\nl: .type lowp mat3\n"
      ".export u\n.export x\n.export k\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EXPECT_EQ(88u, r.parsed.sizes[kConst]);
  // lowp mat3 is 9 two-byte values, 18 bytes.
  EXPECT_EQ(20u, r.parsed.sizes[kLocal]);  // 18 bytes, rounded up to words
  EXPECT_EQ(2u, Find(r, "u").section);
  EXPECT_EQ(4u, Find(r, "u").size);
  // A label sized by `.size` keeps a type reference of its own, unlike the references of named
  // types.
  EXPECT_EQ(178u, Find(r, "u").typeRef);
  EXPECT_EQ(32, Find(r, "x").value);
  EXPECT_EQ(3u, Find(r, "x").size);
  EXPECT_EQ(252u, Find(r, "x").typeRef);       // vec4: 256 - 4
  EXPECT_EQ(256u - 15, Find(r, "k").typeRef);  // lp-vec4
  EXPECT_EQ(80, Find(r, "k").value);
}

// Initialized data moves its label from const to the data section. Trace: x is int × 2, 8 bytes at
// 0. s starts at 8 and holds "ab" plus terminator (3), `.ascii ""` adds nothing, `.space 2` two
// zeros, `.byte 300` keeps the low byte 44, and `.half -2` writes FE FF little-endian. That is 8
// bytes of s's 12, so 4 zero bytes pad it and the data section ends at 20.
TEST_F(AsmDirective, InitializedDataMovesItsLabelAndFollowsIt) {
  Result r = Assemble(
      ".section const\n"
      "pad: .size 4\n"
      "x: .type int, #2\n.word 1\n.word 0x20304\n"
      "s: .size 12\n.asciz \"ab\"\n.ascii \"\"\n.space 2\n.byte 300\n.half -2\n"
      ".export x\n.export s\n.export pad\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EXPECT_EQ(4u, r.parsed.sizes[kConst]);  // both data labels left the const section
  EXPECT_EQ(20u, r.parsed.sizes[kData]);
  EXPECT_EQ(8u, Find(r, "x").section);
  EXPECT_EQ(0, Find(r, "x").value);
  EXPECT_EQ(8u, Find(r, "s").section);
  EXPECT_EQ(8, Find(r, "s").value);
  EXPECT_EQ(2u, Find(r, "pad").section);
  const std::vector<uint8_t> data = {1, 0, 0, 0, 4, 3, 2, 0, 'a', 'b', 0, 0, 0, 44, 0xFE, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(data, r.parsed.data);
}

// x's 3 bytes moved to data; `.align 3` in const then pads the data section to 8, while const
// stays empty.
TEST_F(AsmDirective, AlignOfTheConstSectionAlsoAlignsTheData) {
  Result r = Assemble(".section const\nx: .size 3\n.byte 1\n.section const\n.align 3\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EXPECT_EQ(8u, r.parsed.sizes[kData]);
  EXPECT_EQ(0u, r.parsed.sizes[kConst]);
}

// Each function keeps its largest `.stacksize`: 32 for main, 8 for f (a later 0 does not lower
// it), 4 for g. They follow buf's 8 bytes: 8 + 32 + 8 + 4 = 52.
TEST_F(AsmDirective, StackSizesEndInTheLocalSection) {
  Result r = Assemble(
      ".section local\nbuf: .size 8\n.text\n"
      "main: .func kernel\n.stacksize 16\n.stacksize 32\n.stacksize 24\nend\n"
      "f: .func static\n.stacksize 8\n.stacksize 0\nend\n"
      "g: .func static\n.stacksize 4\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EXPECT_EQ(8u + 32 + 12, r.parsed.sizes[kLocal]);
}

// `.typeinfo` with a size declares a struct, and dotted names add members at `+offset`. A type
// given another type's name copies its size and members.
TEST_F(AsmDirective, TypeDescriptionsWithMembers) {
  Result r = Assemble(
      ".typeinfo light, 32\n"
      ".typeinfo light.color, vec4, +16\n"
      ".typeinfo light.pos, vec4, +0\n"
      ".typeinfo light.spot, float, +16, #2\n"  // same offset as color: goes before it
      ".typeinfo lamp, light, #4\n"
      ".section uniform\nl: .type lamp\nm: .type light, #2\n.export l\n.export m\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  // lamp is light × 4 (128) and m is light × 2 (64), so const holds 192 bytes.
  EXPECT_EQ(32u * 4 + 32 * 2, r.parsed.sizes[kConst]);
  // The string table is sorted by name and contains no entries for builtin types.
  EXPECT_EQ((std::vector<std::string>{"l", "lamp", "light", "light.color", "light.pos", "light.spot", "m"}),
            r.parsed.strings);
  ASSERT_EQ(5u, r.parsed.types.size());
  // Types keep definition order, but the member chain is sorted by offset. A member tied on offset
  // with an earlier one goes first, so spot precedes color.
  const auto& t = r.parsed.types;  // list order: light, color, pos, spot, lamp
  EXPECT_EQ("light", t[0].name);
  EXPECT_EQ("color", t[1].name);
  EXPECT_EQ("light.color", t[1].fullName);
  EXPECT_EQ("pos", t[2].name);
  EXPECT_EQ("spot", t[3].name);
  // Chain in offset order: pos (0), spot (16), color (16).
  EXPECT_EQ(2, t[0].firstMember);
  EXPECT_EQ(3, t[2].nextMember);
  EXPECT_EQ(1, t[3].nextMember);
  EXPECT_EQ(-1, t[1].nextMember);
  EXPECT_EQ(-1, t[1].firstMember);
  EXPECT_EQ(4, t[1].code);
  EXPECT_EQ(-1, t[0].code);
  EXPECT_EQ(2, t[3].elementCount);
  EXPECT_EQ(4u, t[0].scalarCount);  // 1 + 1 + 2
  EXPECT_EQ(3u, t[0].leafCount);
  EXPECT_EQ(32u, t[4].elementSize);  // lamp shares light's members
  EXPECT_EQ(2, t[4].firstMember);
  // lamp's counts are light's times its 4 elements: 4 × 4 = 16 and 3 × 4 = 12.
  EXPECT_EQ(16u, t[4].scalarCount);
  EXPECT_EQ(12u, t[4].leafCount);
  // A label of a written type refers to it by its index in the types list (lamp is 4, light 0),
  // unlike builtin references such as vec4's 252.
  EXPECT_EQ(4u, Find(r, "l").typeRef);
  EXPECT_EQ(0u, Find(r, "m").typeRef);
  EXPECT_EQ(2u, Find(r, "m").size);
}

// Imports and the inner label `loop` get no symbol or string unless referred to. `.globl` works
// like `.export` and sets flag 2 on main.
TEST_F(AsmDirective, ExportGloblAndImport) {
  Result r = Assemble(
      ".import ext\n.import unused\n.section const\nc: .size 4\n.text\n"
      "main: .func static\nloop: nop\nend\n.globl main\n.export c\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EXPECT_EQ(1u, r.parsed.entry);
  EXPECT_EQ(2u, Find(r, "main").flags);
  EXPECT_EQ(nullptr, r.parsed.Find("ext"));  // imported but never referred to
  EXPECT_EQ((std::vector<std::string>{"c", "main"}), r.parsed.strings);
}

TEST_F(AsmDirective, AttributeAndVaryingLayout) {
  Result r = Assemble(
      ".shadertype vertex\n"
      ".section attribute\na: .type mat3\nb: .type highp vec4, #4\n"
      ".section varying\nv: .type mat3\nw: .type mediump float\n"
      ".export a\n.export b\n.export v\n.export w\n.export gl_Position\n.export gl_PointSize\n"
      ".text\nmain: .func kernel\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  // Attribute mat3 takes 48 bytes, three 16-byte columns. highp vec4 × 4 takes only one 16-byte
  // slot.
  EXPECT_EQ(64u, r.parsed.sizes[kAttribute]);  // 48 + 16: the count does not enter
  // Varyings pack in declaration order after gl_Position (16 bytes at 0) and gl_PointSize (4 at
  // 16): v's mat3 takes 36 at 20 and w 4 at 56.
  EXPECT_EQ(60u, r.parsed.sizes[kVarying]);    // 16 + 4 + 36 + 4
  std::vector<std::string> order;
  for (const Symbol& s : r.parsed.symbols) order.push_back(s.name);
  // Exporting gl_Position and gl_PointSize creates them undeclared and puts them ahead of every
  // other symbol, although they were exported last.
  EXPECT_EQ((std::vector<std::string>{"gl_Position", "gl_PointSize", "a", "b", "v", "w", "main"}), order);
  const struct {
    const char* name;
    int32_t value;
    uint32_t section;
    uint32_t typeRef;
  } expected[] = {{"gl_Position", 0, 7, 252}, {"gl_PointSize", 16, 7, 255},
                  {"a", 0, 6, 250},           {"b", 48, 6, 252},
                  {"v", 20, 7, 250},          {"w", 56, 7, 255}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.value, Find(r, e.name).value) << e.name;
    EXPECT_EQ(e.section, Find(r, e.name).section) << e.name;
    EXPECT_EQ(e.typeRef, Find(r, e.name).typeRef) << e.name;
  }
}

// Declared after col, the two builtins still take offsets 0 and 16, which pushes col to 20.
TEST_F(AsmDirective, DeclaredGlPositionMovesToTheFront) {
  Result r = Assemble(
      ".shadertype vertex\n.section varying\ncol: .type vec4\ngl_PointSize: .type float\ngl_Position: .type vec4\n"
      ".export col\n.export gl_Position\n.export gl_PointSize\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  ASSERT_EQ(3u, r.parsed.symbols.size());
  EXPECT_EQ("gl_Position", r.parsed.symbols[0].name);
  EXPECT_EQ("gl_PointSize", r.parsed.symbols[1].name);
  EXPECT_EQ(0, Find(r, "gl_Position").value);
  EXPECT_EQ(16, Find(r, "gl_PointSize").value);
  EXPECT_EQ(20, Find(r, "col").value);
}

TEST_F(AsmDirective, Refusals) {
  const tg4test::Refusal cases[] = {
      // Initialized data never writes past its label's space.
      {".section const\nx:\n.word 1\n", "*E: tg4_asm(4): initialized data exceeds the label's size\n"},
      {".section const\nx: .size 2\n.ascii \"abc\"\n", "*E: tg4_asm(4): initialized data exceeds the label's size\n"},
      {".section const\nx: .type int\n.word 1\n.byte 2\n",
       "*E: tg4_asm(5): initialized data exceeds the label's size\n"},
      {".section const\nx: .size 4\n.space 3\n.half 1\n",
       "*E: tg4_asm(5): initialized data exceeds the label's size\n"},
      {".section const\nx: .size 4\n.space -4\n", "*E: tg4_asm(4): Invalid byte_size [.space byte_size ]\n"},
      // .align and .stacksize only take what they can use.
      {".section const\n.align x\n", "*E: tg4_asm(3): x is invalid align size\n"},
      {".section const\n.align 31\n", "*E: tg4_asm(3): 31 is invalid align size\n"},
      {".section const\n.align -1\n", "*E: tg4_asm(3): -1 is invalid align size\n"},
      {".align\n", "*E: tg4_asm(2): align size is missing [.align align_size]\n"},
      {"main: .func kernel\n.stacksize big\n", "*E: tg4_asm(3): Invalid stacksize [.stacksize byte_size ]\n"},
      {"main: .func kernel\n.stacksize\n", "*E: tg4_asm(3): Invalid stacksize [.stacksize byte_size ]\n"},
      {"main: .func kernel\n.stacksize -4\n", "*E: tg4_asm(3): Invalid stacksize [.stacksize byte_size ]\n"},
      {".section const\nx: .size 2147483647\ny: .size 1\n", "*E: tg4_asm(4): section size is too large\n"},
      // .size
      {".size 4\n", "*E: tg4_asm(2): .size should not be in text section [.size byte_size ]\n"},
      {".section const\nx: .type vec4, #3\n.size 4\n",
       "*E: tg4_asm(4): .type and .size are mutually exclusive for a label [.size byte_size ]\n"},
      {".section const\nx: .size y\n", "*E: tg4_asm(3): byte_size is missing [.size byte_size ]\n"},
      {".section const\nx: .size -1\n", "*E: tg4_asm(3): Invalid byte_size [.size byte_size ]\n"},
      {".section const\nx: .size 1, 2\n", "*E: tg4_asm(3): .size has 1 argument [.size byte_size ]\n"},
      // .type
      {".type vec4\n", "*E: tg4_asm(2): .type should not be in text section [.type type_name [,#array_count] ]\n"},
      {".section const\n.type vec4\n",
       "*E: tg4_asm(3): A data label should be in front of .type [.type type_name [,#array_count] ]\n"},
      {".section const\nx: .type vec4\n.type vec4\n",
       "*E: tg4_asm(4): .type should be once for a label [.type type_name [,#array_count] ]\n"},
      {".section const\nx: .size 4\n.type vec4\n",
       "*E: tg4_asm(4): .type and .size are mutually exclusive for a label [.type type_name [,#array_count] ]\n"},
      {".section const\nx: .type 4\n", "*E: tg4_asm(3): type_name is missing [.type type_name [,#array_count] ]\n"},
      {".section const\nx: .type lowp averyverylongname\n",
       "*E: tg4_asm(3): type_name is missing [.type type_name [,#array_count] ]\n"},
      {".section const\nx: .type vec5\n", "*E: tg4_asm(3): undefined type_name [.type type_name [,#array_count] ]\n"},
      {".section const\nx: .type vec4, #0\n",
       "*E: tg4_asm(3): Invalid array_count[.type type_name [,#array_count] ]\n"},
      {".section const\nx: .type vec4, 2, 3\n",
       "*E: tg4_asm(3): .type has 2 arguments[.type type_name [,#array_count] ]\n"},
      {".shadertype vertex\n.section attribute\np: .type lowp vec4\n",
       "*E: tg4_asm(4): The attribute is defined by forbidden type\n"},
      {".shadertype vertex\n.section varying\np: .type int\n",
       "*E: tg4_asm(4): The varying is defined by forbidden type\n"},
      // data directives
      {".section local\nx: .size 4\n.word 1\n",
       "*E: tg4_asm(4): initialized data should be in const section [.word/half/byte/ascii/asciz value ]\n"},
      {".section const\n.word 1\n",
       "*E: tg4_asm(3): A data label should be in front of initialized data [.word/half/byte/ascii/asciz value ]\n"},
      {".section const\nx: .size 4\n.word \"a\"\n",
       "*E: tg4_asm(4): Initial value is missing [.word/half/byte/ascii/asciz value ]\n"},
      {".section const\nx: .size 4\n.ascii 1\n",
       "*E: tg4_asm(4): Initial value is missing [.word/half/byte/ascii/asciz value ]\n"},
      {".section const\nx: .size 4\n.word 1, 2\n",
       "*E: tg4_asm(4): initialized data should have 1 argument [.word/half/byte/ascii/asciz value ]\n"},
      // symbols
      {".export\n", "*E: tg4_asm(2): label name is missing [.export label_name]\n"},
      {".globl a b\n",
       "*E: tg4_asm(2): There are more than one arguments for .export directive [.export label_name]\n"},
      {".export nothing\n", "*E: tg4_asm(2): undefined identifier (nothing)\n"},
      {".export vec4\n", "*E: tg4_asm(2): undefined label (vec4)\n"},
      {"main: .func kernel\nfoo: end\n.export foo\n", "*E: tg4_asm(4): undefined identifier (foo)\n"},
      {".import 3\n", "*E: tg4_asm(2): label name is missing [.import label_name]\n"},
      {".import a, b\n",
       "*E: tg4_asm(2): There are more than one arguments for .import directive [.import label_name]\n"},
      {"main: .func kernel\nend\n.import main\n", "*E: tg4_asm(4): main is already defined\n"},
      // .typeinfo
      {".typeinfo\n",
       "*E: tg4_asm(2): typesize or typename is missing [.typeinfo name, typesize|typename, [,+offset] "
       "[,#element_count] ]\n"},
      {".typeinfo t\n",
       "*E: tg4_asm(2): typesize or typename is missing [.typeinfo name, typesize|typename, [,+offset] "
       "[,#element_count] ]\n"},
      {".typeinfo 4, vec4\n",
       "*E: tg4_asm(2): struct or variable name is missing [.typeinfo name, typesize|typename, [,+offset] "
       "[,#element_count] ]\n"},
      {".typeinfo 4, nothing\n",
       "*E: tg4_asm(2): undefined typename [.typeinfo name, typesize|typename, [,+offset] [,#element_count] ]\n"},
      {".typeinfo t, -1\n",
       "*E: tg4_asm(2): Invalid typesize [.typeinfo name, typesize, [,+offset] [,#element_count] ]\n"},
      {".typeinfo t, lowp int8\n",
       "*E: tg4_asm(2): Invalid typename [.typeinfo name, typename, [,+offset] [,#element_count] ]\n"},
      {".typeinfo t, highp\n",
       "*E: tg4_asm(2): Invalid typename [.typeinfo name, typename, [,+offset] [,#element_count] ]\n"},
      {".typeinfo t, vec4, +-2\n",
       "*E: tg4_asm(2): Invalid offset [.typeinfo name, typesize|typename, [,+offset] [,#element_count] ]\n"},
      {".typeinfo t, vec4, #0\n",
       "*E: tg4_asm(2): Invalid element_count [.typeinfo name, typesize|typename, [,+offset] [,#element_count] ]\n"},
      {".typeinfo t, vec4, x\n",
       "*E: tg4_asm(2): Invalid element_count [.typeinfo name, typesize|typename, [,+offset] [,#element_count] ]\n"},
      {".typeinfo light.dir, vec4\n",
       "*E: tg4_asm(2): Type definition is missing. light must be defined for light.dir\n"},
      {".typeinfo t, 4\n.typeinfo t, 4\n", "*E: tg4_asm(3): t is already defined\n"},
      {".typeinfo vec4, 4\n", "*E: tg4_asm(2): vec4 is already defined\n"},
  };
  tg4test::ExpectRefusals(cases);
}

// Type references are one byte that the linker reads as signed: at most 128 written types.
TEST_F(AsmDirective, AtMost128WrittenTypes) {
  // Declares `types` 4-byte struct types and exports one const label of each, so every type is
  // written to the object.
  auto text = [](int types) {
    std::string t;
    for (int i = 0; i < types; ++i) t += ".typeinfo t" + std::to_string(i) + ", 4\n";
    t += ".section const\n";
    for (int i = 0; i < types; ++i) {
      t += "s" + std::to_string(i) + ": .type t" + std::to_string(i) + "\n.export s" + std::to_string(i) + "\n";
    }
    return t;
  };
  Result most = Assemble(text(128));
  ASSERT_NE(nullptr, most.object) << most.error;
  EXPECT_EQ(128u, most.parsed.types.size());
  // The last of 128 types has index 127, the largest a signed byte holds.
  EXPECT_EQ(127u, most.parsed.Find("s127")->typeRef);
  Result over = Assemble(text(129));
  EXPECT_EQ(nullptr, over.object);
  // The count check runs after parsing, so its message carries line -1 rather than a source line.
  EXPECT_EQ("*E: tg4_asm(-1): too many types (129) to write, at most 128\n", over.error);
}

// A 1022-character type name is refused, while the 1021-character name one shorter assembles.
TEST_F(AsmDirective, LongTypeNamesAreRefused) {
  std::string name(1022, 'n');
  Result r = Assemble(".typeinfo " + name + ", 4\n");
  EXPECT_EQ(
      "*E: tg4_asm(2): struct or variable hierachy name is too long [.typeinfo name, typesize|typename, [,+offset] "
      "[,#element_count] ]\n",
      r.error);
  Result fits = Assemble(".typeinfo " + name.substr(1) + ", 4\n");
  EXPECT_NE(nullptr, fits.object) << fits.error;
}

}  // namespace
