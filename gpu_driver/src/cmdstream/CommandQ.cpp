// EGL::CommandQ: one command buffer of register-write packets in device memory.
#include <cstring>

#include <tg4/Command.h>
#include "pxgpu/GpuOs.h"

namespace EGL {

namespace {
// Append always leaves room for these 16 bytes, so Run can close the buffer.
constexpr uint32_t kTrailerBytes = 16;
constexpr uint32_t kMaxPacketWords = 1024;
constexpr unsigned long kSubmit = 0x30000001;

// The register's word index goes in bits 10 and up, and the word count minus one in the low 10
// bits. Register 0x058 with 2 words gives 0x27F00000 | 0x16 << 10 | 1 = 0x27F05801.
uint32_t Header(uint32_t reg, uint32_t words) { return 0x27F00000u | (reg / 4) << 10 | (words - 1); }
}  // namespace

CommandQ::CommandQ() : m_pWrite(nullptr), m_pNode(MemoryNode::Malloc(kBytes, 4)), m_Used(0), m_pLinked(nullptr) {
  if (m_pNode != nullptr) m_pWrite = m_pNode->GetVirtual();
}

CommandQ::~CommandQ() {
  Release();
  if (m_pNode != nullptr) m_pNode->Free();
}

uint32_t CommandQ::GetPhysical() const { return m_pNode != nullptr ? m_pNode->GetPhysical() : 0; }

// Header and data words, as long as the trailer still fits behind them.
int CommandQ::Append(uint32_t header, const void* data, uint32_t bytes) {
  // A packet is accepted only if its header, its data and the trailer together stay strictly below
  // kBytes.
  if (m_pNode == nullptr || m_Used + 4 + bytes + kTrailerBytes >= kBytes) return 0;
  memcpy(m_pWrite, &header, 4);
  memcpy(m_pWrite + 4, data, bytes);
  m_pWrite += 4 + bytes;
  m_Used += 4 + bytes;
  return 1;
}

// A register above 0xFFC would not fit its word index into the header's 10-bit field.
int CommandQ::Push(uint32_t reg, uint32_t value) { return reg > 0xFFC ? 0 : Append(Header(reg, 1), &value, 4); }

int CommandQ::Push(uint32_t reg, const void* data, uint32_t bytes) {
  // Bytes beyond the last whole word are dropped: 10 bytes send 2 words.
  uint32_t words = bytes / 4;
  if (data == nullptr || words == 0 || words > kMaxPacketWords || reg > 0xFFC) return 0;
  return Append(Header(reg, words), data, words * 4);
}

int CommandQ::Run(int fd, CommandLinkedMemory* linked) {
  m_pLinked = linked;
  // By Header's encoding, the first two words are a one-word write of 0x7000 to register 0x01C,
  // the same packet Blit ends with.
  static const uint32_t kTrailer[4] = {0x27F01C00, 0x00007000, 0x2FF84C00, 0x0F00001E};
  if (m_pNode != nullptr && m_Used + kTrailerBytes <= kBytes) {
    memcpy(m_pWrite, kTrailer, kTrailerBytes);
    m_pWrite += kTrailerBytes;
    m_Used += kTrailerBytes;
  }
  // Run does not rewind the buffer. Release, called by the monitor once the device is done with
  // it, does that.
  return pxgpu::Ioctl(fd, kSubmit, GetPhysical());
}

void CommandQ::Release() {
  if (m_pLinked != nullptr) m_pLinked->Release();
  m_pLinked = nullptr;
  // Rewinding the write pointer and the count makes the buffer reusable from its start.
  m_pWrite = m_pNode != nullptr ? m_pNode->GetVirtual() : nullptr;
  m_Used = 0;
}

}  // namespace EGL
