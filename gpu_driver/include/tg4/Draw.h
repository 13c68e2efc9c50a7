// The draw state: the current program and the vertex attribute slots, and the step that
// applies the program to a command stream.
#ifndef TG4_DRAW_H
#define TG4_DRAW_H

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
  Draw();
  virtual ~Draw();
  Draw(const Draw&) = delete;
  Draw& operator=(const Draw&) = delete;
  void SetProgram(Program* program);
  Program* GetProgram() const { return m_pProgram; }
  void SetAttribute(uint32_t index, VertexObject* vertexObject);
  VertexObject* GetAttribute(uint32_t index) const { return index < kAttributes ? m_pAttributes[index] : nullptr; }
  int Present(Command* command);
  void CheckValidation();

 private:
  Program* m_pProgram;
  VertexObject* m_pAttributes[kAttributes];
};

class TG4_API Register {
 public:
  Register();
  ~Register();
  void Apply(Command* command);
};

}  // namespace EGL

#endif
