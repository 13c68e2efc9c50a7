// Reference patching: each field kind on hand-made instruction words with its limits and
// messages, then symbols of every kind resolved in linked programs made from assembled sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "link/Link.h"

using tg4test::CountingAllocator;
using tg4test::kFragmentMain;
using tg4test::Linked;
using tg4test::LinkOptions;
using tg4test::Objects;

namespace {
class LinkPatch : public tg4test::LinkTest {};

struct PatchCase {
  uint32_t kind;
  uint32_t w, w2;
  int32_t value;
  uint32_t wantW, wantW2;  // the words after the patch; unchanged when refused
  const char* message;
};

TEST_F(LinkPatch, FieldKindsAndTheirLimits) {
  const uint32_t k28 = 1u << 28;
  const PatchCase cases[] = {
      {0, 0x00000001, 0x00050000, 3, 0x00000001, 0x00080000, ""},
      {0, 0x00000000, 0x00050000, 3, 0x00000000, 0x00050000, "*E: tg4_link(386): critical error\n"},
      {1, 0x82000F0C, 0, 112, 0x82700F0C, 0, ""},                                     // attribute index 7
      {1, 0x82140F0C, 0, 112, 0x82140F0C, 0, "*E: tg4_link(395): critical error\n"},  // 20 + 112 = 132
      {1, 0x82050F0C, 0, -6, 0x82050F0C, 0, "*E: tg4_link(395): critical error\n"},
      {2, 0x05000000, 0, 3, 0x08000000, 0, ""},
      {2, 0x7F000000, 0, 1, 0x7F000000, 0, "*E: tg4_link(404): critical error\n"},
      {3, 0x00000001, 0x02000010, 4, 0x00000001, 0x06000010, ""},
      {3, 0x00000000, 0x02000010, 4, 0x00000000, 0x02000010, "*E: tg4_link(412): critical error\n"},
      {3, 0x00000001, 0x7F000000, 1, 0x00000001, 0x7F000000, "*E: tg4_link(418): critical error\n"},
      {9, 0x00080001, 0x00000000, 20, 0x001C0001, 0x00000000, ""},   // uniform at word 5, addend 8
      {4, 0x00E40001, 0x00000005, 100, 0x00480001, 0x00000085, ""},  // 100 + 100 carries into w2
      {4, 0x00000000, 0x00000000, 4, 0x00000000, 0x00000000, "*E: tg4_link(426): critical error\n"},
      {9, 0x00000000, 0x00000000, 4, 0x00000000, 0x00000000, "*E: tg4_link(462): critical error\n"},
      {5, 0xFFFFD0C8, 0, 10, 0x000070C8, 0, ""},                                    // -3 + 10
      {7, 0x7FFFF0C8, 0, 1, 0x7FFFF0C8, 0, "*E: tg4_link(438): critical error\n"},  // 524287 + 1
      {6, 0x00000001, 0x003FFFFF, -(1 << 29), 0x80000001, 0x00000000, ""},          // bits 0-21 of w2 cleared
      {8, 0x00000001, 0x00000000, 1000000, 0x74240001, 0x00400000, ""},
      {6, 0x00000001, 0x00000000, 1 << 29, 0x00000001, 0x00000000, "*E: tg4_link(453): critical error\n"},
      {6, 0x00000000, 0x00000000, 1, 0x00000000, 0x00000000, "*E: tg4_link(447): critical error\n"},
      {10, 0x00000001, 0x00000000, 1, 0x00000001, 0x00000000, "*E: tg4_link(470): critical error\n"},
  };
  for (const PatchCase& c : cases) {
    char buffer[128] = "";
    _zq_tg4_asm_seterror_buffer(sizeof buffer, buffer);
    _zq_tg4_asm_clearerror_();
    uint32_t words[4] = {0xAAAAAAAA, c.w, c.w2, 0xBBBBBBBB};
    int result = PatchReference(words, 4, 1, c.kind * k28, static_cast<uint32_t>(c.value));
    std::string message = _zq_tg4_asm_geterror_() != nullptr ? buffer : "";
    _zq_tg4_asm_seterror_buffer(0, nullptr);
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " value " + std::to_string(c.value));
    EXPECT_EQ(c.wantW, words[1]);
    EXPECT_EQ(c.wantW2, words[2]);
    EXPECT_EQ(0xAAAAAAAAu, words[0]);
    EXPECT_EQ(0xBBBBBBBBu, words[3]);
    EXPECT_EQ(c.message, message);
    EXPECT_EQ(message.empty() ? 1 : -1, result);
  }
}

// The image word of an object's reference to a symbol.
uint32_t At(const Linked& l, const tg4test::Result& object, uint32_t codeStart, const char* symbol, int which = 0) {
  const tg4test::Symbol* s = object.parsed.Find(symbol);
  EXPECT_NE(nullptr, s) << symbol;
  if (s == nullptr || s->references.size() <= static_cast<size_t>(which)) return 0;
  (void)l;
  return codeStart + (s->references[which] & 0x0FFFFFFF);
}

uint32_t AddressField(const uint32_t* image, uint32_t at) {
  return ((image[at] >> 16) & 0x7F) | (image[at + 1] & ~0x7Fu);
}

TEST_F(LinkPatch, UniformsDataAndLocalsInTheConstantBufferAndStack) {
  Objects o;
  o.AddVertex(
      ".shadertype vertex\n.export gl_Position\n"
      ".section uniform\na: .type vec4\nb: .type float\nk: .type float\n.export a\n.export b\n"
      ".section const\nd: .type int\n.word 9\n"
      ".section local\npad: .size 8\nb2: .size 4\n.text\n"
      "main: .func kernel\nadd.s32 $r1, $r2, k + 8\nadd.s32 $r1, $r2, d\nadd.s32 $r1, $r2, b2\nend\n");
  o.AddFragment(kFragmentMain);
  Linked l = tg4test::Link(o);
  ASSERT_NE(nullptr, l.program) << l.error;
  const uint32_t* image = l.program->image;
  uint32_t code = l.Header(6);
  // Data first (one word), then a (4 words), b: k sits at word 6.
  EXPECT_EQ(6u * 4 + 8, AddressField(image, At(l, o.assembled[0], code, "k")));
  EXPECT_EQ(0u, AddressField(image, At(l, o.assembled[0], code, "d")));
  EXPECT_EQ((0u + 8) * 4, AddressField(image, At(l, o.assembled[0], code, "b2")));
}

TEST_F(LinkPatch, AttributesVaryingsAndBuiltInConstants) {
  const std::string fragmentOwn =
      ".shadertype fragment\n.section varying\na: .type vec4\nb: .type vec2\nv: .type vec2\n"
      ".export a\n.export b\n.text\nmain: .func kernel\nintp v, $r1\nend\n";
  const std::string fragmentByName = ".import v\nf: .func static\nadd.s32 $r1, $r2, v\nend\n.globl f\n";
  const std::string vertex =
      ".shadertype vertex\n.export gl_Position\n.section attribute\npos: .type vec4\n.section varying\nv: .type vec2\n"
      ".text\nmain: .func kernel\nmad.f32 $r1, pos, $r2, $r3\nintp v, $r1\n"
      "mad.f32 $r1, VERTEX_STRIDE + 3, $r2, $r3\nmad.f32 $r1, LOCAL_SIZE, $r2, $r3\nend\n";
  Objects o;
  o.AddVertex(vertex);
  o.AddFragment(fragmentOwn);
  o.AddFragment(fragmentByName);
  LinkOptions bound;
  bound.bindings = {{0, "pos"}};
  Linked l = tg4test::Link(o, bound);
  ASSERT_NE(nullptr, l.program) << l.error;
  const uint32_t* image = l.program->image;
  const tg4test::Result& v = o.assembled[0];
  const tg4test::Result& f1 = o.assembled[1];
  const tg4test::Result& f2 = o.assembled[2];
  uint32_t vertexCode = l.Header(6);
  uint32_t f2Code = 31 + static_cast<uint32_t>(f1.parsed.text.size());
  // The fragment's own varying at first slot 6 gives 3 (field c of intp); by name it gives 6.
  EXPECT_EQ(3u, image[At(l, f1, 31, "v") + 1] >> 24);
  EXPECT_EQ(6u, AddressField(image, At(l, f2, f2Code, "v")));
  // In the vertex stage, behind one attribute index: 16 + 6 * 4.
  EXPECT_EQ(40u, image[At(l, v, vertexCode, "v") + 1] >> 24);
  EXPECT_EQ(0u, (image[At(l, v, vertexCode, "pos")] >> 16) & 0xFF);
  // Slots a 0-3, b 4-5, v 6-7, gl_Position 8-11: three registers.
  uint32_t stride = 4 * (1 + 3) + 1;
  EXPECT_EQ(stride * 4, l.Header(19));
  EXPECT_EQ(stride + 3, (image[At(l, v, vertexCode, "VERTEX_STRIDE")] >> 16) & 0xFF);
  EXPECT_EQ(0u, (image[At(l, v, vertexCode, "LOCAL_SIZE")] >> 16) & 0xFF);
}

TEST_F(LinkPatch, AttributeAtIndexSevenAndAFieldThatOverflows) {
  const std::string fits =
      ".shadertype vertex\n.export gl_Position\n.section attribute\npos: .type vec4\n.text\n"
      "main: .func kernel\nmad.f32 $r1, pos, $r2, $r3\nend\n";
  const std::string overflows =
      ".shadertype vertex\n.export gl_Position\n.section attribute\npos: .type vec4\n.text\n"
      "main: .func kernel\nmad.f32 $r1, pos + 20, $r2, $r3\nend\n";
  LinkOptions bound;
  bound.bindings = {{7, "pos"}};
  Linked l = tg4test::LinkSources(fits, kFragmentMain, bound);
  ASSERT_NE(nullptr, l.program) << l.error;
  EXPECT_EQ(112u, (l.program->image[l.Header(6)] >> 16) & 0xFF);

  Linked refused = tg4test::LinkSources(overflows, kFragmentMain, bound);
  EXPECT_EQ(nullptr, refused.program);
  EXPECT_EQ("*E: tg4_link(395): critical error\n", refused.error);

  // Without an error buffer the program comes back with the instruction as the assembler left it.
  bound.errorBuffer = false;
  Objects o;
  o.AddVertex(overflows);
  o.AddFragment(kFragmentMain);
  Linked kept = tg4test::Link(o, bound);
  ASSERT_NE(nullptr, kept.program);
  EXPECT_EQ(o.assembled[0].parsed.text[0], kept.program->image[kept.Header(6)]);
}

// Two vertex objects in this order, and a fragment main.
Linked LinkVertexPair(const std::string& first, const std::string& second) {
  Objects o;
  o.AddVertex(first);
  o.AddVertex(second);
  o.AddFragment(kFragmentMain);
  return tg4test::Link(o);
}

TEST_F(LinkPatch, CallToAFunctionOfTheFollowingObject) {
  std::string caller = ".shadertype vertex\n.export gl_Position\n.import f\nmain: .func kernel\n";
  for (int i = 0; i < 14; ++i) caller += "nop\n";
  caller += "bra f\nend\n";  // 16 words: the next object's code starts 64 bytes later
  Linked l = LinkVertexPair(caller, "g: .func static\nnop\nnop\nf: .func static\nend\n.globl f\n");
  ASSERT_NE(nullptr, l.program) << l.error;
  uint32_t bra = l.program->image[l.Header(6) + 14];
  // f sits 64 + 8 bytes, 18 words, from the caller's start; the branch at word 14 goes 4 words on.
  EXPECT_EQ(4, static_cast<int32_t>(bra) >> 12);
  EXPECT_EQ(0xC8u, bra & 0xFFF);
}

TEST_F(LinkPatch, CallToAFunctionOfThePreviousObject) {
  Objects o;
  o.AddVertex("g: .func static\nnop\nnop\nf: .func static\nend\n.globl f\n");
  o.AddVertex(".shadertype vertex\n.export gl_Position\n.import f\nmain: .func kernel\nnop\nbra f\nend\n");
  o.AddFragment(kFragmentMain);
  Linked l = tg4test::Link(o);
  ASSERT_NE(nullptr, l.program) << l.error;
  // f is word 2 of the first object, three words before the caller; the branch at its word 1.
  uint32_t bra = l.program->image[l.Header(6) + 3 + 1];
  EXPECT_EQ(-2, static_cast<int32_t>(bra) >> 12);
  EXPECT_EQ(0xC8u, bra & 0xFFF);
}

TEST_F(LinkPatch, OtherReferencesToAnotherObjectsFunctionTakeBytes) {
  // 8 + 5 * 4 + 4 bytes: helper, at the next object's start, lies 32 bytes on.
  std::string caller =
      ".shadertype vertex\n.export gl_Position\n.import helper\nmain: .func kernel\n"
      "mov $r1, helper + 4\n";
  for (int i = 0; i < 5; ++i) caller += "nop\n";
  caller += "end\n";
  Linked l = LinkVertexPair(caller, "helper: .func static\nend\n.globl helper\n");
  ASSERT_NE(nullptr, l.program) << l.error;
  EXPECT_EQ(32u + 4, AddressField(l.program->image, l.Header(6)));
}

TEST_F(LinkPatch, CallBackToAFunctionOfTheObjectBefore) {
  // b sits at byte 8 of the first object, whose code is 12 bytes long.
  Linked l = LinkVertexPair(
      ".shadertype vertex\n.export gl_Position\nmain: .func kernel\nnop\nend\n"
      "b: .func static\nend\n.globl b\n",
      ".import b\nc: .func static\nnop\nnop\nbra b\nend\n");
  ASSERT_NE(nullptr, l.program) << l.error;
  // The branch at word 2 of the second object (word 5 of the code) goes back 3 words to b.
  EXPECT_EQ(-3, static_cast<int32_t>(l.program->image[l.Header(6) + 5]) >> 12);
}

}  // namespace
