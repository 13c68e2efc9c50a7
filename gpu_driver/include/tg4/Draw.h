// The draw state: the current program and the vertex attribute slots, and the step that
// applies the program to a command stream.
#pragma once

#include <cstdint>

#include <tg4/Buffer.h>
#include <tg4/Command.h>
#include <tg4/Export.h>
#include <tg4/Program.h>

namespace EGL {

class TG4_API Draw {
 public:
  static constexpr uint32_t kAttributes = 8;
  static constexpr uint32_t kAllAttributes = 0xFFFFFFFFu;
  // No program and no attributes; the destructor releases them.
  Draw();
  virtual ~Draw();
  Draw(const Draw&) = delete;
  Draw& operator=(const Draw&) = delete;
  // Holds one reference to the program, releasing the one held before.
  void SetProgram(Program* program);
  Program* GetProgram() const { return m_pProgram; }
  // Holds one reference in slot index (0-7), releasing the old one; kAllAttributes empties every slot.
  void SetAttribute(uint32_t index, VertexObject* vertexObject);
  VertexObject* GetAttribute(uint32_t index) const { return index < kAttributes ? m_pAttributes[index] : nullptr; }
  // Applies the current program to the command stream: 1, or 0 without a program.
  int Present(Command* command);
  // Does nothing.
  void CheckValidation();

 private:
  Program* m_pProgram;
  VertexObject* m_pAttributes[kAttributes];
};

class TG4_API Register {
 public:
  // Does nothing: Apply pushes nothing.
  Register();
  ~Register();
  void Apply(Command* command);
};

}  // namespace EGL
