// Links of generated programs with thousands of symbols over five objects: shared uniforms, data,
// driver-internal names, calls between objects. The digests are those of the programs the linker
// made when every lookup was a scan by name, so a faster lookup must give the same program word
// for word, and the same first failing name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LinkTestSupport.h"

using tg4test::Linked;
using tg4test::Objects;

namespace {
class LinkScale : public tg4test::LinkTest {};

const char* const kTypes[] = {"float", "vec3", "mat4", "vec2", "mat3", "int"};

// Object j of five (0-1 fragment, 2-4 vertex); n sets how many symbols it has.
std::string Generated(int j, int n, const std::string& extra) {
  std::string o = "o" + std::to_string(j);
  bool fragment = j < 2;
  std::string text = fragment ? ".shadertype fragment\n" : ".shadertype vertex\n";
  if (j == 0 || j == 2) text += ".section varying\ncolour: .type vec4\n";
  if (j == 2) text += ".export gl_Position\n.section attribute\npos: .type vec4\n";
  text += ".section uniform\n";
  for (int i = 0; i < n / 4; ++i) text += "s" + std::to_string(i) + ": .type vec4, #2\n";
  for (int i = 0; i < n; ++i) {
    text += o + "u" + std::to_string(i) + ": .type " + kTypes[i % 6] + ", #" + std::to_string(1 + i % 3) + "\n";
  }
  for (int i = 0; i < n / 16; ++i) {
    text += "gl_" + o + "g" + std::to_string(i) + ": .type float\n_zq_tg4_" + o + "z" + std::to_string(i) +
            ": .type vec2\n";
  }
  text += ".section const\n";
  for (int i = 0; i < n / 4; ++i) {
    std::string d = o + "d" + std::to_string(i);
    text +=
        d + ": .type int, #2\n.word " + std::to_string(i) + "\n.word -" + std::to_string(j) + "\n.export " + d + "\n";
  }
  // Calls into the functions of the next object of the same stage.
  int calls = j == 1 || j == 4 ? 0 : n / 8;
  std::string callee = "o" + std::to_string(j + 1) + "f";
  for (int i = 0; i < calls; ++i) text += ".import " + callee + std::to_string(i) + "\n";
  text += extra + ".text\n";
  text += (j == 0 || j == 2) ? "main: .func kernel\n" : o + "entry: .func static\n";
  if (j == 0 || j == 2) text += "intp colour, $r1\n";
  if (j == 2) text += "mad.f32 $r1, pos, $r2, $r3\n";
  for (int i = 0; i < n / 4; ++i) text += "add.s32 $r1, $r2, s" + std::to_string(i) + " + 4\n";
  for (int i = 0; i < n; ++i) text += "add.s32 $r1, $r2, " + o + "u" + std::to_string(i) + " + 8\n";
  for (int i = 0; i < n / 4; ++i) text += "add.s32 $r1, $r2, " + o + "d" + std::to_string(i) + "\n";
  for (int i = 0; i < n / 16; ++i) {
    text += "add.s32 $r1, $r2, gl_" + o + "g" + std::to_string(i) + "\nadd.s32 $r1, $r2, _zq_tg4_" + o + "z" +
            std::to_string(i) + "\n";
  }
  for (int i = 0; i < calls; ++i) text += "bra " + callee + std::to_string(i) + "\n";
  text += "end\n";
  for (int i = 0; i < n / 8; ++i) {
    std::string f = o + "f" + std::to_string(i);
    text += f + ": .func static\nadd.s32 $r1, $r2, LOCAL_SIZE\nend\n.globl " + f + "\n";
  }
  return text;
}

uint64_t Mix(uint64_t hash, const uint32_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) hash = (hash ^ ((words[i] >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
  }
  return hash;
}

// Every word the program holds but its pointers.
uint64_t Digest(const LinkedProgram& p) {
  const uint32_t record[] = {p.imageSize,
                             p.infoLogLength,
                             p.constantSize,
                             p.dataSize,
                             p.codeSize,
                             p.stackSize,
                             p.vertexEntry,
                             p.fragmentEntry,
                             p.valuesChanged,
                             p.one,
                             p.arrayTypeCount,
                             p.colorVaryingMask,
                             uint32_t(p.texCoord0Register),
                             uint32_t(p.texCoord1Register)};
  uint64_t hash = Mix(0xCBF29CE484222325ull, record, sizeof record / 4);
  hash = Mix(hash, p.image, p.imageSize / 4);
  hash = Mix(hash, p.constants, p.dataSize / 4);  // the uniform part is left as allocated
  for (uint32_t i = 0; i < p.arrayTypeCount; ++i) hash = Mix(hash, &p.arrayTypes[i].code, 2);
  return hash;
}

// Extras are added to objects 1, 3 and 4.
Linked LinkGenerated(int n, const char* extra1 = "", const char* extra3 = "", const char* extra4 = "") {
  Objects o;
  for (int j = 0; j < 5; ++j) {
    std::string text = Generated(j, n, j == 1 ? extra1 : j == 3 ? extra3 : j == 4 ? extra4 : "");
    if (j < 2) {
      o.AddFragment(text);
    } else {
      o.AddVertex(text);
    }
  }
  return tg4test::Link(o);
}

TEST_F(LinkScale, GeneratedProgramsLinkAsBefore) {
  struct Case {
    int n;
    uint64_t digest;
  };
  for (const Case& c :
       {Case{8, 0xb0d833ab91dfdc4full}, Case{160, 0x62217ea59b769260ull}, Case{960, 0xef32a07e3f8aba73ull}}) {
    Linked l = LinkGenerated(c.n);
    ASSERT_NE(nullptr, l.program) << l.error;
    EXPECT_EQ(c.digest, Digest(*l.program)) << std::hex << Digest(*l.program) << " n " << std::dec << c.n;
  }
}

// Late conflicts among thousands of names: the first one in pass order is the one reported.
TEST_F(LinkScale, FirstConflictIsReported) {
  struct Case {
    const char* extra1;
    const char* extra3;
    const char* extra4;
    const char* message;
  };
  const char kLate[] = ".text\nlate: .func static\nend\n.globl late\n";
  const Case cases[] = {
      {"", kLate, kLate, "*E: tg4_link(859): late is duplicated\n"},
      {".section uniform\nlateu: .type vec4, #2\n.export lateu\n",
       ".section uniform\nlateu: .type vec3\n.export lateu\n",
       ".section uniform\nlateu: .type vec4, #3\n.export lateu\n", "*E: tg4_link(512): lateu is overwritten\n"},
      // A uniform and initialized data of one name and type share a global, and resolving fails.
      {"", ".section uniform\no4d7: .type int, #2\n.export o4d7\n", "", "*E: tg4_link(1004): o4d7 is duplicated\n"},
  };
  for (const Case& c : cases) {
    Linked l = LinkGenerated(960, c.extra1, c.extra3, c.extra4);
    EXPECT_EQ(nullptr, l.program);
    EXPECT_EQ(c.message, l.error);
  }
}
}  // namespace
