// EGL::CommandLinkedMemory: the memory references one submitted buffer keeps alive.
#include <cstdlib>

#include <tg4/Command.h>

namespace EGL {

// If malloc fails, the capacity is 0 and the first Add starts again at 16 through realloc of a
// null pointer.
CommandLinkedMemory::CommandLinkedMemory()
    : m_Capacity(16), m_Count(0), m_Entries(static_cast<Memory**>(malloc(16 * sizeof(Memory*)))) {
  if (m_Entries == nullptr) m_Capacity = 0;
}

CommandLinkedMemory::~CommandLinkedMemory() {
  Release();
  free(m_Entries);
}

int CommandLinkedMemory::Add(Memory* memory) {
  if (memory == nullptr) return 0;
  if (m_Count == m_Capacity) {
    // Capacity grows 16, 32, 64 and so on. On a failed realloc, the old array is kept and the
    // memory is neither referenced nor stored.
    int32_t capacity = m_Capacity > 0 ? m_Capacity * 2 : 16;
    auto* grown = static_cast<Memory**>(realloc(m_Entries, capacity * sizeof(Memory*)));
    if (grown == nullptr) return 0;
    m_Entries = grown;
    m_Capacity = capacity;
  }
  // Every Add takes its own reference, so a memory added twice is also released twice.
  memory->AddRef();
  m_Entries[m_Count++] = memory;
  return 1;
}

void CommandLinkedMemory::Release() {
  for (int32_t i = 0; i < m_Count; ++i) m_Entries[i]->Release();
  // The array is kept for reuse; only the count is reset.
  m_Count = 0;
}

}  // namespace EGL
