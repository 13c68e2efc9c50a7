// EGL::ThreadFIFO: a word ring paced by two semaphores (one producer, one consumer).
#include <cstdlib>

#include <tg4/OsLayer.h>

namespace EGL {

// m_Free starts at the capacity and m_Filled at 0; Push waits on m_Free and Pop on m_Filled, each
// posting the other.
ThreadFIFO::ThreadFIFO(int capacity)
    : m_Capacity(capacity > 0 ? capacity : 0),
      m_Write(0),
      m_Read(0),
      m_Free(m_Capacity),
      m_Filled(0),
      m_Words(static_cast<uint32_t*>(calloc(m_Capacity > 0 ? m_Capacity : 1, sizeof(uint32_t)))) {}

ThreadFIFO::~ThreadFIFO() { free(m_Words); }

void ThreadFIFO::Push(uint32_t word) {
  if (m_Capacity == 0 || m_Words == nullptr || m_Free.Down() != 0) return;
  m_Words[m_Write] = word;
  m_Filled.Up();
  if (++m_Write == m_Capacity) m_Write = 0;
}

uint32_t ThreadFIFO::Pop() {
  if (m_Capacity == 0 || m_Words == nullptr || m_Filled.Down() != 0) return 0;
  uint32_t word = m_Words[m_Read];
  m_Free.Up();
  if (++m_Read == m_Capacity) m_Read = 0;
  return word;
}

// Taking every free slot succeeds only once all queued words are popped: with capacity 4 and one
// word queued, the fourth Down waits for a Pop. The slots are then given back.
void ThreadFIFO::WaitForEmpty() {
  for (int i = 0; i < m_Capacity; ++i) m_Free.Down();
  for (int i = 0; i < m_Capacity; ++i) m_Free.Up();
}

}  // namespace EGL
