// EGL::Program: construction and teardown, shaders, bindings, hooks and the info log.
#include <cstdlib>
#include <cstring>
#include <new>

#include "program/ProgramState.h"

namespace EGL {

// Each program counts itself in g_ProgramState.liveCount, and the last one to go releases the
// shared stack.
Program::Program()
    : ProgramObject(kProgram),
      m_pUniforms(nullptr),
      m_StageMask(0),
      m_Register01C(0),
      m_AttributeMask(0),
      m_pBindings(nullptr),
      m_pVertex(nullptr),
      m_pFragment(nullptr),
      m_pCode(nullptr),
      m_pAction(nullptr),
      m_Registers(),
      m_LinkRequested(1),
      m_LinkStatus(0),
      m_State(1),
      m_pLinked(nullptr),
      m_Message(),
      m_Reserved(0) {
  g_ProgramMutex.Lock();
  ++g_ProgramState.liveCount;
  g_ProgramMutex.UnLock();
}

Program::~Program() {
  Memory* stack = nullptr;
  g_ProgramMutex.Lock();
  if (--g_ProgramState.liveCount == 0) {
    // The stack is detached under the mutex, so no other program fetches it afterwards, and is
    // released after unlocking.
    stack = g_ProgramState.sharedStack;
    g_ProgramState.sharedStack = nullptr;
  }
  // The linker must never append to a log that is gone.
  if (g_ProgramState.currentLog == &m_Log) g_ProgramState.currentLog = nullptr;
  g_ProgramMutex.UnLock();
  if (stack != nullptr) stack->Release();
  delete m_pBindings;
  m_pBindings = nullptr;
  Free();
  SetAction(nullptr);
}

// No reference is added: the pointer holds only until the shared stack is replaced or the last
// program goes.
Memory* Program::GetSharedStack() {
  g_ProgramMutex.Lock();
  Memory* stack = g_ProgramState.sharedStack;
  g_ProgramMutex.UnLock();
  return stack;
}

int Program::GetLiveCount() {
  g_ProgramMutex.Lock();
  int count = g_ProgramState.liveCount;
  g_ProgramMutex.UnLock();
  return count;
}

int Program::AttachShader(Shader* shader) {
  if (shader == nullptr) return 0;
  // Any type other than fragment fills the vertex slot. A filled slot gives kGlInvalidOperation,
  // even for the same shader; a null shader reports no error.
  Shader*& slot = shader->GetType() == kFragmentShader ? m_pFragment : m_pVertex;
  if (slot != nullptr) return kGlInvalidOperation;
  shader->AddRef();
  slot = shader;
  m_LinkStatus = 0;
  m_LinkRequested = 1;
  return 0;
}

void Program::ReleaseShader(Shader*& slot) {
  Shader* shader = slot;
  // The slot is cleared before the Release, which may delete the shader, so it never points at a
  // released shader.
  slot = nullptr;
  if (shader != nullptr) shader->Release();
}

int Program::DetachShader(Shader* shader) {
  if (shader == nullptr) return kGlInvalidValue;
  if (shader == m_pVertex) {
    ReleaseShader(m_pVertex);
  } else if (shader == m_pFragment) {
    ReleaseShader(m_pFragment);
  } else {
    return kGlInvalidOperation;
  }
  return 0;
}

int Program::BindAttributeLocation(uint32_t index, const char* name) {
  if (name == nullptr) return kGlInvalidValue;
  // The first binding makes the list head; a failed allocation is silent and still returns 0.
  if (m_pBindings == nullptr)
    m_pBindings = new (std::nothrow) AttributeBindLink(index, name);
  else
    m_pBindings->Add(index, name);
  return 0;
}

void Program::SetAction(ProgramAction* action) {
  // The new action gets its reference before the old one loses its own, so setting the current
  // action again never deletes it.
  if (action != nullptr) action->AddRef();
  ProgramAction* old = m_pAction;
  m_pAction = action;
  if (old != nullptr) old->Release();
}

void Program::Free() {
  ReleaseShader(m_pVertex);
  ReleaseShader(m_pFragment);
  if (m_pCode != nullptr) m_pCode->Release();
  m_pCode = nullptr;
  if (m_pUniforms != nullptr) m_pUniforms->Release();
  m_pUniforms = nullptr;
  // The linked program is freed with free, matching the malloc the linker is given in Link.
  zq_tg4_delete_program(m_pLinked, free);
  m_pLinked = nullptr;
  m_State = 1;
  m_Valid = 0;
}

int Program::GetLogLength() const { return int(m_Log.GetLength()); }

int Program::GetLog(int bufSize, char* buffer) const {
  if (buffer == nullptr || bufSize <= 0 || m_Log.GetLength() == 0) return 0;
  uint32_t n = m_Log.GetLength();
  // At most bufSize - 1 bytes are copied and the buffer is always terminated: a 10-byte log with
  // bufSize 4 gives 3 characters and returns 3.
  if (n > uint32_t(bufSize) - 1) n = uint32_t(bufSize) - 1;
  memcpy(buffer, m_Log.GetText(), n);
  buffer[n] = '\0';
  return int(n);
}

}  // namespace EGL

extern "C" void AppendProgramLog(const char* message) {
  EGL::g_ProgramMutex.Lock();
  // This is the linker's message callback; with no current log the message is dropped.
  if (EGL::g_ProgramState.currentLog != nullptr) EGL::g_ProgramState.currentLog->Append(message);
  EGL::g_ProgramMutex.UnLock();
}
