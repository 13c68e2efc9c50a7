// EGL::Draw: the current program and the vertex attribute slots; EGL::Register, a no-op step.
#include <tg4/Draw.h>

namespace EGL {

Draw::Draw() : m_pProgram(nullptr), m_pAttributes() {}

Draw::~Draw() {
  // All attribute references are dropped first, then the program's.
  SetAttribute(kAllAttributes, nullptr);
  SetProgram(nullptr);
}

void Draw::SetProgram(Program* program) {
  // The new reference is taken before the old one is released, so setting the current program
  // again cannot drop its last reference.
  if (program != nullptr) program->AddRef();
  Program* old = m_pProgram;
  m_pProgram = program;
  if (old != nullptr) old->Release();
}

// kAllAttributes clears every slot. Any other index at or above kAttributes is ignored, and the
// given object gets no reference.
void Draw::SetAttribute(uint32_t index, VertexObject* vertexObject) {
  if (index == kAllAttributes) {
    for (VertexObject*& slot : m_pAttributes) {
      if (slot != nullptr) slot->Release();
      slot = nullptr;
    }
    return;
  }
  if (index >= kAttributes) return;
  if (vertexObject != nullptr) vertexObject->AddRef();
  VertexObject* old = m_pAttributes[index];
  m_pAttributes[index] = vertexObject;
  if (old != nullptr) old->Release();
}

// Returns 0 without a program or command, otherwise 1 after the program has written itself into
// the command stream.
int Draw::Present(Command* command) {
  if (m_pProgram == nullptr || command == nullptr) return 0;
  m_pProgram->Apply(command);
  return 1;
}

void Draw::CheckValidation() {}

Register::Register() {}

Register::~Register() {}

void Register::Apply(Command*) {}

}  // namespace EGL
