// EGL::Buffer: a GL buffer object in device memory; memory the core may still read is replaced,
// never overwritten.
#include <algorithm>

#include <tg4/Buffer.h>

namespace EGL {

Buffer::Buffer() : m_pMemory(nullptr), m_Size(0), m_Usage(kGlStaticDraw), m_Reserved() {}

Buffer::~Buffer() {
  if (m_pMemory != nullptr) m_pMemory->Release();
  m_pMemory = nullptr;
}

int Buffer::Alloc(uint32_t size, uint32_t usage, int keep) {
  uint32_t oldSize = m_Size;
  m_Usage = usage;
  m_Size = 0;
  if (m_pMemory != nullptr && m_pMemory->GetSize() >= size && m_pMemory->GetRefCount() == 0) {
    m_Size = size;
    return 1;
  }
  Memory* memory = __drv_memory_alloc(size, 4);
  if (memory == nullptr) return 0;
  if (keep && m_pMemory != nullptr) memory->Write(0, m_pMemory, 0, std::min(oldSize, size));
  if (m_pMemory != nullptr) m_pMemory->Release();
  m_pMemory = memory;
  m_Size = size;
  return 1;
}

int Buffer::CopyFrom(uint32_t offset, const void* data, uint32_t length) {
  if (data == nullptr || m_pMemory == nullptr || uint64_t(offset) + length > m_Size) return 0;
  uint32_t size = m_Size;
  // A failed move must not leave the buffer empty, nor let the copy land in memory the core reads.
  if (!Alloc(size, m_Usage, 1)) {
    m_Size = size;
    return 0;
  }
  if (!m_pMemory->Write(offset, data, length)) return 0;
  return int(length);
}

uint32_t Buffer::GetPhysicalAddress() const { return m_pMemory != nullptr ? m_pMemory->GetPhysical() : 0; }

void* Buffer::GetVirtualPointer() const { return m_pMemory != nullptr ? m_pMemory->GetVirtual() : nullptr; }

}  // namespace EGL
