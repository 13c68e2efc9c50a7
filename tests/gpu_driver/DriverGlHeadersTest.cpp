// The outside libraries include their GL headers before the driver's: the driver's headers must
// compile after them, and the GL values the driver names must be GL's.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <tg4/Draw.h>
#include <tg4/SharedContext.h>

namespace {

TEST(DriverGlHeaders, DriverValuesAreGlsAfterTheGlHeader) {
  EXPECT_EQ(uint32_t(GL_VERTEX_SHADER), uint32_t(EGL::kVertexShader));
  EXPECT_EQ(uint32_t(GL_FRAGMENT_SHADER), uint32_t(EGL::kFragmentShader));
  EXPECT_EQ(uint32_t(GL_STATIC_DRAW), EGL::kGlStaticDraw);
  EXPECT_EQ(GL_INVALID_VALUE, EGL::kGlInvalidValue);
  EXPECT_EQ(GL_INVALID_OPERATION, EGL::kGlInvalidOperation);
  EXPECT_EQ(GL_OUT_OF_MEMORY, EGL::kGlOutOfMemory);
  EXPECT_EQ(uint32_t(GL_FLOAT_MAT4), EGL::__conv_program_value_type_to_gl(7));
  EXPECT_EQ(uint32_t(GL_SAMPLER_CUBE), EGL::__conv_program_value_type_to_gl(30));
}

}  // namespace
