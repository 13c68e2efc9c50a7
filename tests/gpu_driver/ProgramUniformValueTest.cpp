// Uniform values: the setters' and getters' conversions by type, the values-changed flag, and
// writes held inside the constant buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "LinkTestSupport.h"

using tg4test::CountingAllocator;
using tg4test::kFragmentMain;
using tg4test::Linked;

namespace {
// Links one uniform of each conversion kind for every test; the allocator count is reset first so
// that TearDown can check that the program freed every block.
class ProgramUniformValue : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingAllocator::Reset();
    linked_ = tg4test::LinkSources(
        ".shadertype vertex\n.export gl_Position\n.section uniform\n"
        "f: .type float\ni: .type int\nb: .type bool\ns: .type sampler2D\nv: .type vec2\nlow: .type lowp float\n"
        "last: .type vec4\n"
        ".export f\n.export i\n.export b\n.export s\n.export v\n.export low\n.export last\n"
        ".text\nmain: .func kernel\nend\n",
        kFragmentMain);
    ASSERT_NE(nullptr, linked_.program) << linked_.error;
    p_ = linked_.program;
  }
  void TearDown() override {
    // Replacing linked_ with an empty Linked frees the program before the live-block count is
    // checked.
    linked_ = Linked();
    EXPECT_EQ(0, CountingAllocator::live) << "blocks left";
  }
  // At looks up a location by name; Word and FloatAt memcpy the 4 bytes at that location's storage
  // so the bits can be read without aliasing the buffer.
  int At(const char* name) { return _zq_tg4_get_active_uniform_location(p_, name); }
  uint32_t Word(const char* name) {
    uint32_t w;
    std::memcpy(&w, _zq_tg4_uniform_pointer(p_, At(name)), 4);
    return w;
  }
  float FloatAt(const char* name) {
    float f;
    std::memcpy(&f, _zq_tg4_uniform_pointer(p_, At(name)), 4);
    return f;
  }
  Linked linked_;
  LinkedProgram* p_ = nullptr;
};

TEST_F(ProgramUniformValue, SettersConvertByType) {
  // Float to bool stores 1 for any nonzero value, float to int and to sampler truncate toward zero
  // (-2.7 becomes -2, 3.9 becomes 3), and int to bool stores 1 for any nonzero value and 0 for
  // zero.
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("b"), 0.5f));
  EXPECT_EQ(1u, Word("b"));
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("i"), -2.7f));
  EXPECT_EQ(static_cast<uint32_t>(-2), Word("i"));
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("s"), 3.9f));
  EXPECT_EQ(3u, Word("s"));
  EXPECT_EQ(1, _zq_tg4_uniformi(p_, At("f"), 7));
  EXPECT_EQ(7.0f, FloatAt("f"));
  EXPECT_EQ(1, _zq_tg4_uniformi(p_, At("b"), -5));
  EXPECT_EQ(1u, Word("b"));
  EXPECT_EQ(1, _zq_tg4_uniformi(p_, At("b"), 0));
  EXPECT_EQ(0u, Word("b"));
  // Floats an int cannot hold saturate; NaN stores 0.
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("i"), 1e20f));
  // 1e20 saturates to INT32_MAX.
  EXPECT_EQ(0x7FFFFFFFu, Word("i"));
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("i"), std::nanf("")));
  EXPECT_EQ(0u, Word("i"));
  const float pair[2] = {1.5f, -2.5f};
  EXPECT_EQ(1, _zq_tg4_uniformfv(p_, At("v"), 2, pair));
  float back[16] = {};
  // The getter returns the number of components written, 2 for a vec2; reading it as ints
  // truncates 1.5 to 1 and -2.5 to -2.
  EXPECT_EQ(2, _zq_tg4_get_uniformfv(p_, At("v"), back));
  EXPECT_EQ(1.5f, back[0]);
  EXPECT_EQ(-2.5f, back[1]);
  int ints[16] = {};
  EXPECT_EQ(2, _zq_tg4_get_uniformiv(p_, At("v"), ints));
  EXPECT_EQ(1, ints[0]);
  EXPECT_EQ(-2, ints[1]);
  EXPECT_EQ(1, _zq_tg4_uniformi(p_, At("i"), -9));
  EXPECT_EQ(1, _zq_tg4_get_uniformfv(p_, At("i"), back));
  EXPECT_EQ(-9.0f, back[0]);
  EXPECT_EQ(1, _zq_tg4_uniformi(p_, At("b"), 4));
  // A bool reads back as 1.0 even though 4 was passed in.
  EXPECT_EQ(1, _zq_tg4_get_uniformfv(p_, At("b"), back));
  EXPECT_EQ(1.0f, back[0]);
  // Low-precision types have no conversion.
  EXPECT_EQ(-1, _zq_tg4_uniformf(p_, At("low"), 1.0f));
  EXPECT_EQ(-1, _zq_tg4_get_uniformiv(p_, At("low"), ints));
  // A count of zero with null data succeeds without writing.
  EXPECT_EQ(1, _zq_tg4_uniformfv(p_, At("f"), 0, nullptr));
}

TEST_F(ProgramUniformValue, ValuesChangedOnlyByAChange) {
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("f"), 2.0f));
  // The flag is cleared by hand, so only the following calls can set it again.
  p_->valuesChanged = 0;
  // Storing the value already held leaves the flag clear.
  EXPECT_EQ(1, _zq_tg4_uniformf(p_, At("f"), 2.0f));
  EXPECT_EQ(0u, p_->valuesChanged);
  const uint32_t bits = 0x40400000;  // 3.0f
  // A raw byte write changes f from 2.0 to 3.0 and still leaves the flag clear.
  EXPECT_EQ(1, _zq_tg4_uniforms(p_, At("f"), &bits, 4));
  EXPECT_EQ(3.0f, FloatAt("f"));
  EXPECT_EQ(0u, p_->valuesChanged);
  // An int setter storing a different value (4.0 in place of 3.0) sets the flag.
  EXPECT_EQ(1, _zq_tg4_uniformi(p_, At("f"), 4));
  EXPECT_EQ(1u, p_->valuesChanged);
}

TEST_F(ProgramUniformValue, WritesStayInsideTheConstantBuffer) {
  // last is the final vec4: a caller's count past it is cut at the end of the buffer.
  std::vector<float> many(64, 5.0f);
  // 64 floats from last's location still return 1, and only the 4 that fit are read back.
  EXPECT_EQ(1, _zq_tg4_uniformfv(p_, At("last"), 64, many.data()));
  float back[16] = {};
  EXPECT_EQ(4, _zq_tg4_get_uniformfv(p_, At("last"), back));
  EXPECT_EQ(5.0f, back[3]);
  std::vector<int> ints(64, 1);
  EXPECT_EQ(1, _zq_tg4_uniformiv(p_, At("last"), 64, ints.data()));
  std::vector<char> bytes(256, 0x11);
  // A 256-byte raw write is cut the same way, and the first word holds the repeated 0x11 byte.
  EXPECT_EQ(1, _zq_tg4_uniforms(p_, At("last"), bytes.data(), 256));
  EXPECT_EQ(0x11111111u, Word("last"));
  // Null data with a nonzero size fails.
  EXPECT_EQ(-1, _zq_tg4_uniforms(p_, At("last"), nullptr, 4));
  // A location whose offset lies beyond the buffer has no storage.
  int beyond = (4 << 23) | static_cast<int>(p_->constantSize);
  EXPECT_EQ(nullptr, _zq_tg4_uniform_pointer(p_, beyond));
  EXPECT_EQ(-1, _zq_tg4_get_uniformfv(p_, beyond, back));
  // The setter still returns 1 for this location, with nothing to write.
  EXPECT_EQ(1, _zq_tg4_uniformfv(p_, beyond, 4, many.data()));
}

}  // namespace
