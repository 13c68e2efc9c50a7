// Large generated shaders: many functions, local labels, branches, uniforms, data and types. The
// digests are those of the objects the assembler wrote with its fixed-size pools, so growing
// pools and faster symbol passes must write the same object word for word.
#include <gtest/gtest.h>

#include <string>

#include "AsmTestSupport.h"

namespace {
// Builds text that grows with functions. Each function gets a uniform uN, the first quarter also
// get a two-word const dN, and every function repeats the local labels label_0 to label_3, so
// scoping is exercised thousands of times. Branches go back to local labels and to main.
std::string Shader(int functions) {
  std::string text =
      ".shadertype vertex\n.section attribute\nposition: .type vec4\n.section varying\ncolour: .type vec4\n"
      ".section uniform\nmatrix: .type mat4, #4\n";
  for (int f = 0; f < functions; ++f) {
    std::string n = std::to_string(f);
    // Vector width cycles 2, 3, 4 and count 1 to 4. For example, f = 5 gives "u5: .type vec4, #2".
    text += "u" + n + ": .type vec" + std::to_string(2 + f % 3) + ", #" + std::to_string(1 + f % 4) + "\n";
  }
  text += ".section const\n";
  for (int f = 0; f < functions / 4; ++f) {
    text += "d" + std::to_string(f) + ": .type int, #2\n.word " + std::to_string(f) + "\n.word 3\n";
  }
  text += ".text\n";
  for (int f = 0; f < functions; ++f) {
    std::string n = std::to_string(f);
    text += (f == 0 ? std::string("main") : "function_" + n) + ": .func " + (f == 0 ? "kernel" : "static") + "\n";
    for (int l = 0; l < 4; ++l) {
      text += "label_" + std::to_string(l) + ":  // a local label\n";
      text += "  add.f32.p0_lt.stall $r1, $r2, matrix + 16\n  mad.f32 $r3, position + 4, $r4, $r5\n";
      text += "  add.s32 $r1, $r2, u" + n + " + 4\n";
      if (f < functions / 4) text += "  add.s32 $r1, $r2, d" + n + "\n";
      text += "  load.global $r6, $r7, 1000\n  bra.p0 label_" + std::to_string(l) + "\n";
    }
    text += "  intp colour, $r1\n  bra main\n  end\n";
    // .globl comes after the function body and exports functions 0, 3, 6 and so on.
    if (f % 3 == 0) text += ".globl " + (f == 0 ? std::string("main") : "function_" + n) + "\n";
  }
  return text;
}

TEST(AsmScale, LargeShadersAssembleAsBefore) {
  struct Case {
    int functions;
    uint64_t digest;
  };
  for (const Case& c :
       {Case{3, 0xb77d6651fe3356f7ull}, Case{300, 0x3ee93dfd0f9c8783ull}, Case{3000, 0xec784552889fd8a9ull}}) {
    tg4test::Result r = tg4test::Assemble(Shader(c.functions));
    ASSERT_NE(nullptr, r.object) << r.error;
    // FNV-1a 64-bit over each word's bytes, low byte first. Taking the bytes by shifting word
    // values keeps the digest independent of host byte order.
    uint64_t digest = 0xCBF29CE484222325ull;
    for (uint32_t i = 0; i < r.object->size / 4; ++i) {
      for (int b = 0; b < 4; ++b) digest = (digest ^ ((r.object->object[i] >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
    }
    EXPECT_EQ(c.digest, digest) << std::hex << digest << " functions " << std::dec << c.functions;
  }
}
}  // namespace
