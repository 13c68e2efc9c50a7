// Shader linker failures: every message with its number, from assembled sources where the
// assembler can make the input and from hand-built objects where it cannot, and exhausted memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LinkTestSupport.h"

using tg4test::CountingAllocator;
using tg4test::kFragmentMain;
using tg4test::kVertexMain;
using tg4test::Linked;
using tg4test::LinkOptions;
using tg4test::Objects;

namespace {
// Adds nothing to tg4test::LinkTest; it only names the suite for the failure tests.
class LinkMessage : public tg4test::LinkTest {};

// Builds a varying section with count exported names, prefix0 to prefix(count-1). For example,
// ("v", 2, "vec4") declares and exports v0 and v1.
std::string Varyings(const char* prefix, int count, const char* type) {
  std::string text = ".section varying\n";
  for (int i = 0; i < count; ++i) {
    std::string name = prefix + std::to_string(i);
    text += name + ": .type " + type + "\n.export " + name + "\n";
  }
  return text;
}

// One expected failure: the source text of each object per stage, the attribute bindings passed to
// the link, and the exact error text.
struct Case {
  std::vector<std::string> vertex;
  std::vector<std::string> fragment;
  std::vector<_zq_tg4_attribute_mapping_> bindings;
  const char* message;
};

// Each case gets fresh objects and its own bindings. It must fail with a null program, and the
// error buffer must match the message exactly, number included.
void ExpectFailures(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Objects objects;
    for (const std::string& v : c.vertex) objects.AddVertex(v);
    for (const std::string& f : c.fragment) objects.AddFragment(f);
    LinkOptions options;
    options.bindings = c.bindings;
    Linked l = tg4test::Link(objects, options);
    EXPECT_EQ(nullptr, l.program) << c.message;
    EXPECT_EQ(c.message, l.error);
  }
}

TEST_F(LinkMessage, BindingsRefused) {
  // Thirty-three bindings, one more than 32, and the count is printed in the message.
  std::vector<_zq_tg4_attribute_mapping_> many(33, {0, "a"});
  // Index 8 is the first index refused. 0xFFFFFFFF is printed as -1. A mat2 bound at 7 would need
  // 7 and 8, so it is refused with a message of its own.
  ExpectFailures({
      {{kVertexMain}, {kFragmentMain}, many, "*E: tg4_link(1371): too many attribute bindings(33)\n"},
      {{kVertexMain},
       {kFragmentMain},
       {{1, "a"}, {3, nullptr}},
       "*E: tg4_link(1393): NULL is invalid attribute name for index(3)\n"},
      {{kVertexMain}, {kFragmentMain}, {{8, "a"}}, "*E: tg4_link(1398): Attribute(a) is bound to too large index(8)\n"},
      {{kVertexMain},
       {kFragmentMain},
       {{0xFFFFFFFFu, "a"}},
       "*E: tg4_link(1398): Attribute(a) is bound to too large index(-1)\n"},
      {{tg4test::VertexWith(".section attribute\nm: .type mat2\n.export m\n")},
       {kFragmentMain},
       {{7, "m"}},
       "*E: tg4_link(661): Not enough index space(7) for attribute(m)\n"},
  });
}

TEST_F(LinkMessage, LayoutRefused) {
  // a and b both claim index 0 and c claims 4. Three mat4 attributes under these bindings end in
  // the active-attribute check rather than a binding error.
  std::vector<_zq_tg4_attribute_mapping_> overlapping = {{0, "a"}, {0, "b"}, {4, "c"}};
  // Thirty-two bindings fill the table; one more declared attribute has no entry left.
  std::vector<_zq_tg4_attribute_mapping_> full(32, {0, "other"});
  // The four "k is overwritten" cases differ only in their numbers: a vec4 against a vec3, an
  // array against a plain vec4, a named type against a plain vec4, and two named types with
  // different counts. Seventeen vec4 varyings need 68 slots, so v16 is the first without room. For
  // the local size, 0x4000000 bytes are 0x1000000 words, and times 256 that is 2^32, one past the
  // largest 32-bit value.
  ExpectFailures({
      {{kVertexMain}, {".shadertype fragment\n"}, {}, "*E: tg4_link(1665): main is missing in fragment shader\n"},
      {{".shadertype vertex\n.export gl_Position\n"},
       {kFragmentMain},
       {},
       "*E: tg4_link(1647): main is missing in vertex shader\n"},
      {{".shadertype vertex\n.section attribute\nmain: .type vec4\n.export main\n.export gl_Position\n"},
       {kFragmentMain},
       {},
       "*E: tg4_link(1638): main is not in .text section in vertex shader\n"},
      {{tg4test::VertexWith(".section uniform\nk: .type vec4\n.export k\n")},
       {tg4test::FragmentWith(".section uniform\nk: .type vec3\n.export k\n")},
       {},
       "*E: tg4_link(512): k is overwritten\n"},
      {{tg4test::VertexWith(".section uniform\nk: .type vec4, #2\n.export k\n")},
       {tg4test::FragmentWith(".section uniform\nk: .type vec4\n.export k\n")},
       {},
       "*E: tg4_link(512): k is overwritten\n"},
      {{tg4test::VertexWith(".typeinfo t, vec4\n.section uniform\nk: .type t\n.export k\n")},
       {tg4test::FragmentWith(".section uniform\nk: .type vec4\n.export k\n")},
       {},
       "*E: tg4_link(485): k is overwritten\n"},
      {{tg4test::VertexWith(".typeinfo t, vec4\n.section uniform\nk: .type t\n.export k\n")},
       {tg4test::FragmentWith(".typeinfo t, vec4, #2\n.section uniform\nk: .type t\n.export k\n")},
       {},
       "*E: tg4_link(502): k is overwritten\n"},
      {{tg4test::VertexWith(""), ".globl main\nmain: .func static\nend\n"},
       {kFragmentMain},
       {},
       "*E: tg4_link(859): main is duplicated\n"},
      {{tg4test::VertexWith(
           ".section attribute\na: .type vec4\nb: .type vec4\nc: .type vec4\nd: .type vec4\ne: .type mat4\n"
           "f: .type float\n.export a\n.export b\n.export c\n.export d\n.export e\n.export f\n")},
       {kFragmentMain},
       {},
       "*E: tg4_link(1505): Not enough index space for attribute(f)\n"},
      {{tg4test::VertexWith(
           ".section attribute\na: .type mat4\nb: .type mat4\nc: .type mat4\n.export a\n.export b\n.export c\n")},
       {kFragmentMain},
       overlapping,
       "*E: tg4_link(1863): too many active attributes\n"},
      {{tg4test::VertexWith(".section attribute\na: .type vec4\n.export a\n")},
       {kFragmentMain},
       full,
       "*E: tg4_link(1863): too many active attributes\n"},
      {{kVertexMain},
       {tg4test::FragmentWith(Varyings("v", 17, "vec4"))},
       {},
       "*E: tg4_link(764): Not enough index space for varying(v16)\n"},
      // gl_Position left out, so the fragment's varyings alone reach slot 61.
      {{".shadertype vertex\nmain: .func kernel\nend\n"},
       {tg4test::FragmentWith(Varyings("v", 15, "vec4") + "f: .type float\n.export f\n")},
       {},
       "*E: tg4_link(1858): too many active varyings\n"},
      // A stack whose size in bytes (local words x 256) no 32-bit word can hold.
      {{tg4test::VertexWith(".section local\nbig: .size 0x4000000\n.export big\n")},
       {kFragmentMain},
       {},
       "*E: tg4_link(1672): memory allocation error\n"},
  });
}

TEST_F(LinkMessage, ResolutionRefused) {
  // g is both initialized data and a uniform. ext is imported, branched to and never defined. b is
  // defined as local memory but used as an add operand, which yields the critical error.
  ExpectFailures({
      {{tg4test::VertexWith(".section const\ng: .type float\n.word 1\n.export g\n")},
       {tg4test::FragmentWith(".section uniform\ng: .type float\n.export g\n")},
       {},
       "*E: tg4_link(1004): g is duplicated\n"},
      {{".shadertype vertex\n.export gl_Position\n.import ext\nmain: .func kernel\nbra ext\nend\n"},
       {kFragmentMain},
       {},
       "*E: tg4_link(1150): ext is an undefined identifier\n"},
      {{".shadertype vertex\n.export gl_Position\n.import b\nmain: .func kernel\nadd.s32 $r1, $r2, b\nend\n",
        ".section local\nb: .size 4\n.export b\n"},
       {kFragmentMain},
       {},
       "*E: tg4_link(1107): critical error (b)\n"},
  });
}

// An allocator that notes the largest block asked of it and refuses any beyond 64 MiB, so that
// a link that would take gigabytes shows it without taking them.
struct LargestBlock {
  // The largest size requested since the test last reset it. live counts blocks handed out and not
  // yet freed.
  static size_t largest;
  static int live;
  static void* Alloc(size_t bytes) {
    if (bytes > largest) largest = bytes;
    // A refused request returns null before live is incremented, so refusals never need a matching
    // Free.
    if (bytes > (size_t{64} << 20)) return nullptr;
    ++live;
    return std::malloc(bytes);
  }
  static void Free(void* block) {
    // Freeing null leaves live alone, so deleting a failed link's null program keeps the count at
    // zero.
    if (block != nullptr) --live;
    std::free(block);
  }
};
size_t LargestBlock::largest = 0;
int LargestBlock::live = 0;

// Uniforms and initialized data share one constant buffer of at most 2 MiB, which the image
// also reserves room for: a few declared bytes past it are refused before either is allocated.
TEST_F(LinkMessage, ConstantsPastTheBoundAreRefusedBeforeAllocating) {
  // 131072 vec4 of 16 bytes is exactly 2 MiB. The fourth row also lands on 2 MiB: 16 bytes less,
  // then 12 for the vec3 and 4 for the float. The fifth row's 8 bytes of data in place of that
  // float end 4 bytes past the bound.
  const struct {
    const char* declarations;
    bool links;
  } rows[] = {
      {".section uniform\nu: .type vec4, #60000000\n.export u\n", false},
      {".section uniform\nu: .type vec4, #131072\n.export u\n", true},  // 2 MiB exactly
      {".section uniform\nu: .type vec4, #131072\nf: .type float\n.export u\n.export f\n", false},
      {".section uniform\nu: .type vec4, #131071\nv: .type vec3\nf: .type float\n.export u\n.export v\n"
       ".export f\n",
       true},
      // Initialized data counts too.
      {".section uniform\nu: .type vec4, #131071\nv: .type vec3\n.export u\n.export v\n"
       ".section const\nd: .type int, #2\n.word 1\n.word 2\n.export d\n",
       false},
      // Each uniform takes whole words: five 2-byte uniforms after 2 MiB less 16 bytes need 10 bytes
      // but 20 bytes of the constant buffer.
      {".section uniform\nu: .type vec4, #131071\nh1: .type lowp float\nh2: .type lowp float\nh3: .type lowp float\n"
       "h4: .type lowp float\nh5: .type lowp float\n.export u\n.export h1\n.export h2\n.export h3\n.export h4\n"
       ".export h5\n",
       false},
  };
  for (const auto& row : rows) {
    Objects objects;
    objects.AddVertex(tg4test::VertexWith(row.declarations));
    objects.AddFragment(kFragmentMain);
    LargestBlock::largest = 0;
    char error[128] = "";
    // Called directly rather than through the helper, so that this allocator pair and a local
    // 128-byte error buffer are used.
    LinkedProgram* p = _zq_tg4_link_program_(1, objects.vertex.data(), 1, objects.fragment.data(), 0, nullptr, 0,
                                             LargestBlock::Alloc, LargestBlock::Free, nullptr, sizeof error, error);
    if (row.links) {
      ASSERT_NE(nullptr, p) << row.declarations << error;
      EXPECT_EQ(2u << 20, p->constantSize) << row.declarations;
      // No block much larger than the 2 MiB constant buffer is requested, so the buffer itself is
      // the largest allocation.
      EXPECT_LT(LargestBlock::largest, (size_t{2} << 20) + 4096) << row.declarations;
    } else {
      EXPECT_EQ(nullptr, p) << row.declarations;
      EXPECT_STREQ("*E: tg4_link(1954): memory allocation error\n", error) << row.declarations;
      // Refused links never ask for more than 64 KiB, so the bound is checked before the constant
      // buffer or the image is allocated.
      EXPECT_LT(LargestBlock::largest, size_t{64} << 10) << row.declarations;
    }
    zq_tg4_delete_program(p, LargestBlock::Free);
    // live returns to zero whether the link succeeded or failed, so the refusal path frees
    // everything it took.
    EXPECT_EQ(0, LargestBlock::live) << row.declarations;
  }
}

TEST_F(LinkMessage, ExhaustedMemoryFreesEverything) {
  // Allocations of the link: working records, program, array types, constant buffer.
  const char* messages[] = {
      "*E: tg4_link(1421): memory allocation error\n", "*E: tg4_link(1672): memory allocation error\n",
      "*E: tg4_link(1672): memory allocation error\n", "*E: tg4_link(1954): memory allocation error\n"};
  // failAt = fail makes the fail-th allocation call refuse. The link makes four allocations, so 5
  // succeeds. For example, fail 3 hits the array types and expects the 1672 message.
  for (int fail = 1; fail <= 5; ++fail) {
    Objects objects;
    objects.AddVertex(tg4test::VertexWith(".section uniform\nw: .type vec4, #3\n.export w\n"));
    objects.AddFragment(kFragmentMain);
    // Snapshot taken before the link. A failed link must end with exactly this many blocks live.
    int live = CountingAllocator::live;
    CountingAllocator::calls = 0;
    CountingAllocator::failAt = fail;
    Linked l = tg4test::Link(objects);
    if (fail == 5) {
      EXPECT_NE(nullptr, l.program) << l.error;
      continue;
    }
    EXPECT_EQ(nullptr, l.program) << fail;
    EXPECT_EQ(messages[fail - 1], l.error);
    EXPECT_EQ(live, CountingAllocator::live) << fail;
  }
}

// Filled by Collect, which the link calls once for each message it reports.
std::vector<std::string> g_logged;
void Collect(const char* message) { g_logged.push_back(message); }

TEST_F(LinkMessage, MessagesReachTheLogCallback) {
  g_logged.clear();
  LinkOptions logged;
  logged.log = Collect;
  Linked l = tg4test::LinkSources(".shadertype vertex\n.export gl_Position\n", kFragmentMain, logged);
  EXPECT_EQ(nullptr, l.program);
  // The callback receives the same full text, number and newline included, that goes to the error
  // buffer, once per failure.
  EXPECT_EQ((std::vector<std::string>{"*E: tg4_link(1647): main is missing in vertex shader\n"}), g_logged);
  // Object lists that are missing hold no shader.
  char buffer[128];
  // A vertex count of 1 with a null object list is reported as an invalid shader.
  EXPECT_EQ(nullptr, _zq_tg4_link_program_(1, nullptr, 0, nullptr, 0, nullptr, 0, CountingAllocator::Alloc,
                                           CountingAllocator::Free, nullptr, sizeof buffer, buffer));
  EXPECT_STREQ("*E: tg4_link(826): Invalid shader\n", buffer);
  // With no objects and null allocator functions, the link reports the same message as a refused
  // first allocation.
  EXPECT_EQ(nullptr, _zq_tg4_link_program_(0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                                           sizeof buffer, buffer));
  EXPECT_STREQ("*E: tg4_link(1421): memory allocation error\n", buffer);
}

TEST_F(LinkMessage, WithoutAnErrorBufferNothingIsFormatted) {
  LinkOptions quiet;
  quiet.errorBuffer = false;
  Objects objects;
  objects.AddVertex(".shadertype vertex\n.export gl_Position\n");
  objects.AddFragment(kFragmentMain);
  Linked l = tg4test::Link(objects, quiet);
  EXPECT_EQ(nullptr, l.program);
  // With no error buffer, no message text is kept for the accessor even after a failed link.
  EXPECT_EQ(nullptr, _zq_tg4_link_geterrormsg_());
}

}  // namespace
