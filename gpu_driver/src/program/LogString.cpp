// EGL::LogString: the info log, grown in steps of 1024 bytes.
#include <cstdlib>
#include <cstring>

#include <tg4/Program.h>

namespace EGL {

LogString::LogString() : m_pText(nullptr), m_Capacity(0), m_Length(0) {}

LogString::~LogString() { Clear(); }

void LogString::Append(const char* text) {
  if (text == nullptr) return;
  size_t add = strlen(text);
  // Sizes are summed in 64 bits so a long text cannot wrap; capacity grows in whole steps of 1024:
  // length 1000, capacity 1024 and 100 more bytes need 1101 and give 2048.
  uint64_t needed = uint64_t(m_Length) + add + 1;
  if (needed > m_Capacity) {
    uint64_t capacity = m_Capacity;
    while (capacity < needed) capacity += 1024;
    // A size past 32 bits drops the text and keeps the log.
    if (capacity > 0xFFFFFFFFu) return;
    auto* grown = static_cast<char*>(malloc(capacity));
    if (grown == nullptr) return;  // the log keeps what it had
    if (m_pText != nullptr) memcpy(grown, m_pText, m_Length + 1);
    free(m_pText);
    m_pText = grown;
    m_Capacity = uint32_t(capacity);
  }
  memcpy(m_pText + m_Length, text, add + 1);
  m_Length += uint32_t(add);
}

void LogString::Clear() {
  free(m_pText);
  m_pText = nullptr;
  m_Capacity = 0;
  m_Length = 0;
}

}  // namespace EGL
