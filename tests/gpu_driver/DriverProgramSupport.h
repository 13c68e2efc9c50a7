// Test support for the driver's shaders and programs: shaders made from assembled sources, and
// a program with both attached.
#pragma once

#include <string>

#include <tg4/Program.h>

namespace tg4test {

// A shader of `type` holding the object the assembler makes of `body` (header line added).
EGL::Shader* ShaderFrom(EGL::ProgramContainer& container, EGL::SHADER_TYPE type, const std::string& body);
// A program with a vertex and a fragment shader attached (the container keeps the shaders too).
EGL::Program* ProgramFrom(EGL::ProgramContainer& container, const std::string& vertex, const std::string& fragment);

}  // namespace tg4test
