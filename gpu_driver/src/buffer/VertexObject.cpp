// EGL::VertexObject: the device memory of one vertex stream.
#include <tg4/Buffer.h>

namespace EGL {

VertexObject::VertexObject() : m_pMemory(nullptr) {}

VertexObject::~VertexObject() {
  if (m_pMemory != nullptr) m_pMemory->Release();
  m_pMemory = nullptr;
}

int VertexObject::Alloc(uint32_t size) {
  // Memory another owner (the core) still holds keeps its block: the stream moves to new memory.
  if (m_pMemory == nullptr || m_pMemory->GetRefCount() > 0) {
    Memory* memory = __drv_memory_alloc(size, 4);
    if (memory == nullptr) return 0;
    if (m_pMemory != nullptr) m_pMemory->Release();
    m_pMemory = memory;
    return 1;
  }
  return m_pMemory->Alloc(size, 4);
}

void VertexObject::SetStream(uint32_t, const void*, uint32_t) {}

}  // namespace EGL
