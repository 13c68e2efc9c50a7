// Driver shaders: the info log's growth, source text and its lengths, binaries, the compile
// entry, and the GL names of the linker's value types.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tg4/Program.h>
#include "AsmTestSupport.h"

namespace {

using EGL::kFragmentShader;
using EGL::kVertexShader;

TEST(DriverLogString, GrowsInSteps_KeepsItsTextAndStartsAgainAfterClear) {
  EGL::LogString log;
  log.Append(nullptr);
  // A null append adds nothing and allocates nothing.
  EXPECT_EQ(nullptr, log.GetText());
  log.Append("abc");
  // The first real append reserves 1024 bytes.
  EXPECT_EQ(1024u, log.GetCapacity());
  std::string longer(1500, 'x');
  log.Append(longer.c_str());
  // 3 + 1500 = 1503 characters plus the NUL no longer fit in 1024, so the capacity becomes 2048.
  EXPECT_EQ(2048u, log.GetCapacity());
  EXPECT_EQ(1503u, log.GetLength());
  EXPECT_EQ("abc" + longer, log.GetText());
  log.Clear();
  // Clear frees the storage, and the next Append starts again from nothing.
  EXPECT_EQ(nullptr, log.GetText());
  EXPECT_EQ(0u, log.GetCapacity());
  log.Append("d");
  EXPECT_STREQ("d", log.GetText());
}

struct SourceCase {
  const char* what;
  int count;
  std::vector<const char*> strings;
  std::vector<int> lengths;  // empty: no lengths array
  int result;
  const char* source;  // what the shader holds afterwards
};

TEST(DriverShader, SetSourceJoinsTheStringsAndARefusedCallKeepsTheOldSource) {
  // Every case starts from the source "old", so a refused call (0x501) shows by that text
  // remaining.
  const SourceCase cases[] = {
      {"a length below 1 means NUL-terminated", 1, {"abc"}, {0}, 0, "abc"},
      {"lengths cut strings", 2, {"abcdef", "xyz"}, {2, -1}, 0, "abxyz"},
      {"null strings are skipped", 3, {"ab", nullptr, "cd"}, {}, 0, "abcd"},
      {"count 0", 0, {"abc"}, {}, 0x501, "old"},
      {"negative count", -1, {"abc"}, {}, 0x501, "old"},
      {"nothing to join", 2, {"", nullptr}, {}, 0x501, "old"},
  };
  for (const SourceCase& c : cases) {
    EGL::Shader& shader = *new EGL::Shader(kVertexShader);
    const char* old = "old";
    ASSERT_EQ(0, shader.SetSource(1, &old, nullptr));
    EXPECT_EQ(c.result, shader.SetSource(c.count, c.strings.data(), c.lengths.empty() ? nullptr : c.lengths.data()))
        << c.what;
    EXPECT_STREQ(c.source, shader.GetSource()) << c.what;
    // GetSourceLength does not count the NUL.
    EXPECT_EQ(std::strlen(c.source), shader.GetSourceLength()) << c.what;
    shader.Release();
  }
  EGL::Shader& shader = *new EGL::Shader(kVertexShader);
  // A null strings array is refused, and a fresh shader keeps no source.
  EXPECT_EQ(0x501, shader.SetSource(1, nullptr, nullptr));
  EXPECT_EQ(nullptr, shader.GetSource());
  shader.Release();
}

TEST(DriverShader, SetBinaryCopiesTheObjectAndASourceLeavesItAlone) {
  tg4test::Result r = tg4test::Assemble(".shadertype fragment\nmain: .func kernel\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EGL::Shader& shader = *new EGL::Shader(kFragmentShader);
  EXPECT_EQ(1, shader.SetBinary(r.object->object, int(r.object->size)));
  EXPECT_EQ(1, shader.IsValid());
  ShaderObject* object = shader.GetObject();
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(r.object->size, object->size);
  // The shader keeps its own copy: a different pointer with equal bytes.
  EXPECT_NE(r.object->object, object->object);
  EXPECT_EQ(0, std::memcmp(r.object->object, object->object, r.object->size));
  const char* text = "void main() {}";
  EXPECT_EQ(0, shader.SetSource(1, &text, nullptr));
  // Setting source text leaves the binary in place.
  EXPECT_EQ(object, shader.GetObject());

  // Size 0 or null data returns 0. Here it also removes the previous object and makes the shader
  // invalid.
  EXPECT_EQ(0, shader.SetBinary(r.object->object, 0));
  EXPECT_EQ(nullptr, shader.GetObject());
  EXPECT_EQ(0, shader.IsValid());
  EXPECT_EQ(0, shader.SetBinary(nullptr, 16));
  shader.Release();
}

TEST(DriverShader, CompileDropsTheObjectAndTheFrontEndGivesNone) {
  tg4test::Result r = tg4test::Assemble(".shadertype vertex\n.export gl_Position\nmain: .func kernel\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  EGL::Shader& shader = *new EGL::Shader(kVertexShader);
  ASSERT_EQ(1, shader.SetBinary(r.object->object, int(r.object->size)));
  // Compile with no source fails and still discards the binary.
  EXPECT_EQ(0, shader.Compile());  // no source
  EXPECT_EQ(nullptr, shader.GetObject());
  ASSERT_EQ(1, shader.SetBinary(r.object->object, int(r.object->size)));
  const char* text = "void main() { gl_Position = vec4(0.0); }";
  ASSERT_EQ(0, shader.SetSource(1, &text, nullptr));
  // The front end produces no object, so compiling this source fails and leaves the shader
  // invalid.
  EXPECT_EQ(0, shader.Compile());
  EXPECT_EQ(nullptr, shader.GetObject());
  EXPECT_EQ(0, shader.IsValid());
  // FreeAll drops the source text too.
  shader.FreeAll();
  EXPECT_EQ(nullptr, shader.GetSource());
  shader.Release();
}

TEST(DriverShader, ValueTypesToGl) {
  // Pairs of linker type number and GL enum. For example, 4 gives GL_FLOAT_VEC4 (0x8B52) and 7
  // gives GL_FLOAT_MAT4 (0x8B5C). Numbers 0, 12, 27, 29 and -1 give 0.
  const std::pair<int, uint32_t> cases[] = {
      {1, 0x1406},  {2, 0x8B50},  {3, 0x8B51},  {4, 0x8B52},  {5, 0x8B5A},  {6, 0x8B5B},  {7, 0x8B5C},  {8, 0x1404},
      {9, 0x8B53},  {10, 0x8B54}, {11, 0x8B55}, {23, 0x8B56}, {24, 0x8B57}, {25, 0x8B58}, {26, 0x8B59}, {28, 0x8B5E},
      {30, 0x8B60}, {0, 0},       {12, 0},      {27, 0},      {29, 0},      {-1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, EGL::__conv_program_value_type_to_gl(c.first)) << c.first;
}

}  // namespace
