// Test support for the driver's shaders and programs.
#include "DriverProgramSupport.h"

#include <gtest/gtest.h>

#include "AsmTestSupport.h"

namespace tg4test {

EGL::Shader* ShaderFrom(EGL::ProgramContainer& container, EGL::SHADER_TYPE type, const std::string& body) {
  EGL::Shader* shader = container.CreateShader(type);
  // On an assembly failure the source and the assembler's error are reported, but the shader is
  // still returned without a binary. A later link then fails instead of this helper stopping.
  Result r = Assemble(body);
  EXPECT_NE(nullptr, r.object) << body << r.error;
  if (shader != nullptr && r.object != nullptr) {
    // SetBinary returns 1 on success.
    EXPECT_EQ(1, shader->SetBinary(r.object->object, int(r.object->size)));
  }
  return shader;
}

EGL::Program* ProgramFrom(EGL::ProgramContainer& container, const std::string& vertex, const std::string& fragment) {
  EGL::Program* program = container.CreateProgram();
  // AttachShader returns 0 on success. A null shader from a failed CreateShader is also accepted
  // with 0.
  EXPECT_EQ(0, program->AttachShader(ShaderFrom(container, EGL::kVertexShader, vertex)));
  EXPECT_EQ(0, program->AttachShader(ShaderFrom(container, EGL::kFragmentShader, fragment)));
  return program;
}

}  // namespace tg4test
