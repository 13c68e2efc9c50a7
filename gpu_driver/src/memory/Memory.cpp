// EGL::Memory: a reference-counted block of contiguous device memory, and the plain entry
// that makes one.
#include <cstring>
#include <new>

#include <tg4/Memory.h>

namespace EGL {

Memory::Memory() : m_Size(0), m_pVirtual(nullptr), m_Physical(0), m_pNode(nullptr) {}

Memory::~Memory() { FreeNode(); }

void Memory::FreeNode() {
  if (m_pNode != nullptr) m_pNode->Free();
  m_pNode = nullptr;
}

int Memory::Alloc(uint32_t size, MemoryAlign align) {
  if (size == 0) return 0;
  if (m_pNode != nullptr && m_pNode->GetSize() >= size && GetRefCount() == 0) {
    m_Size = size;
    return 1;
  }
  // The new block is taken before the old one goes back, so a block another owner (the
  // core) may still read is never handed straight back to this memory.
  MemoryNode* node = MemoryNode::Malloc(size, align);
  FreeNode();
  if (node == nullptr) {
    m_pVirtual = nullptr;
    m_Physical = 0;
    return 0;
  }
  m_pNode = node;
  m_Size = size;
  m_pVirtual = node->GetVirtual();
  m_Physical = node->GetPhysical();
  return 1;
}

int Memory::Assign(uint32_t size, void* virtualAddress, uint32_t physical) {
  int released = m_pNode != nullptr ? m_pNode->Free() : 0;
  m_pNode = nullptr;
  m_Size = size;
  m_pVirtual = static_cast<uint8_t*>(virtualAddress);
  m_Physical = physical;
  return released;
}

int Memory::Write(uint32_t offset, const Memory* source, uint32_t sourceOffset, uint32_t length) {
  if (source == nullptr || source->m_pVirtual == nullptr || uint64_t(sourceOffset) + length > source->m_Size) return 0;
  return Write(offset, source->m_pVirtual + sourceOffset, length);
}

int Memory::Write(uint32_t offset, const void* data, uint32_t length) {
  if (length == 0) return 1;
  if (data == nullptr || m_pVirtual == nullptr || uint64_t(offset) + length > m_Size) return 0;
  memmove(m_pVirtual + offset, data, length);
  return 1;
}

}  // namespace EGL

EGL::Memory* __drv_memory_alloc(uint32_t size, EGL::MemoryAlign align) {
  auto* memory = new (std::nothrow) EGL::Memory;
  if (memory == nullptr) return nullptr;
  if (!memory->Alloc(size, align)) {
    memory->Release();
    return nullptr;
  }
  return memory;
}
