// EGL::Command: the writer side of a command stream (pushes, submission, state restore) and
// the monitor thread that hands finished buffers back.
#include <fcntl.h>

#include <cstring>

#include <tg4/Command.h>
#include "cmdstream/TseMicrocode.h"
#include "pxgpu/GpuOs.h"

namespace EGL {

namespace {
// Ioctl request the monitor thread repeats, sleeping 10 microseconds between tries, until the call
// returns 0.
constexpr unsigned long kPoll = 0x30000002;
// The thirteen low bits cover every dirty bit FlushDirty tests (0 to 9, 11 and 12), so OR-ing this
// in forces every register block to be sent again.
constexpr uint32_t kAllBlocks = 0x1FFF;
}  // namespace

// m_FreeSem starts at 3 for four queues, so at most three buffers are submitted and not yet
// released while the writer fills the fourth. The writer starts on queue 0 and linked set 0, and
// both indexes point at the entry after it.
Command::Command()
    : m_hDevice(0),
      m_MonitorIndex(0),
      m_TseMode(TSE_MODE_NONE),
      m_Dirty(0),
      m_SubmittedTseMode(TSE_MODE_NONE),
      m_Submitted(),
      m_Pending(0),
      m_SubmittedSem(0),
      m_FreeSem(3),
      m_Stop(0),
      m_LinkedIndex(1),
      m_pLinked(&m_Linked[0]),
      m_QueueIndex(1),
      m_pQueue(&m_Queues[0]),
      m_Reg(),
      m_Valid(false) {
  m_hDevice = pxgpu::Open("/dev/ogl_tg4", O_RDWR);
  // Push and RunAndChangeUp do nothing unless both semaphores exist and every queue got its
  // buffer.
  m_Valid = m_SubmittedSem.IsValid() && m_FreeSem.IsValid();
  for (CommandQ& q : m_Queues) m_Valid = m_Valid && q.HasBuffer();
  RunThread();
  // The shadow gets the same value that goes into the stream, so m_Submitted holds it after the
  // first submission.
  m_Reg[0x058] = 3;
  Push(0x058, 3);
}

Command::~Command() {
  Finish();
  // Finish has already waited for every buffer to come back. The Up wakes the monitor, which sees
  // m_Stop, clears it and returns. The loop spins until that happens, so the device is closed only
  // after the thread has stopped using it.
  if (ThreadStarted() && m_SubmittedSem.IsValid()) {  // else the thread has already ended
    m_Stop = 1;
    m_SubmittedSem.Up();
    while (m_Stop.load() != 0) pxgpu::Usleep(10);
  }
  if (m_hDevice > 0) pxgpu::Close(m_hDevice);
  m_hDevice = 0;
  // The buffers, records and semaphores go with the members; ~ThreadManager joins.
}

// Walks the queues in the same order as the writer, starting at 0. Each Down matches one Up of a
// submission, so the monitor never releases a queue before it has been submitted.
void Command::MonitorThread() {
  for (;;) {
    CommandQ* q = &m_Queues[m_MonitorIndex];
    m_MonitorIndex = (m_MonitorIndex + 1) % 4;
    if (m_SubmittedSem.Down() != 0) return;  // the semaphore is gone: nothing can be paced
    if (m_Stop.load() != 0) {
      m_Stop = 0;
      return;
    }
    while (pxgpu::Ioctl(m_hDevice, kPoll, 0) != 0) pxgpu::Usleep(10);
    // Release rewinds the queue and drops the references of its linked set. Only after that does
    // the Up let the writer submit into that slot again.
    q->Release();
    m_FreeSem.Up();
  }
}

// When the current queue is full, it is submitted without its linked set (changeUp 0) and the
// packet is tried once on the next queue. A packet that fails on an empty queue, or has a refused
// register, returns 0.
int Command::Push(uint32_t reg, uint32_t value) {
  if (!m_Valid) return 0;
  if (m_pQueue->Push(reg, value)) return 1;
  RunAndChangeUp(0);
  return m_pQueue->Push(reg, value);
}

int Command::Push(uint32_t reg, const void* data, uint32_t bytes) {
  if (!m_Valid) return 0;
  if (m_pQueue->Push(reg, data, bytes)) return 1;
  RunAndChangeUp(0);
  return m_pQueue->Push(reg, data, bytes);
}

// The memory stays referenced in the current set until a Flush hands the set to a queue, and it is
// released when the monitor releases that queue.
void Command::LinkMemory(Memory* memory) {
  if (memory != nullptr) m_pLinked->Add(memory);
}

// The shadow may be m_Reg or m_Submitted. Blocks go out in table order (kBefore, then textures,
// then kAfter), not in bit order.
void Command::FlushDirty(TG4REG* shadow) {
  if (shadow == nullptr) return;
  struct Block {
    uint32_t bit, reg, words;
  };
  static const Block kBefore[] = {{6, 0x070, 9}, {9, 0x030, 3}, {0, 0x020, 4}, {4, 0x044, 2},
                                  {5, 0x03C, 2}, {8, 0x068, 1}, {7, 0x04C, 2}, {1, 0x0C0, 16}};
  static const Block kAfter[] = {{11, 0x060, 1}, {12, 0x05C, 1}};
  uint32_t dirty = m_Dirty;
  TG4REG& r = *shadow;
  for (const Block& b : kBefore) {
    if (!(dirty & 1u << b.bit)) continue;
    // This clears bit 11 in the shadow itself, not only in the stream, whenever bits 16 and 17 of
    // r[0x024] are both zero.
    if (b.bit == 0 && ((r[0x024] >> 16) & 3) == 0) r[0x020] &= ~(1u << 11);
    Push(b.reg, &r[b.reg], b.words * 4);
  }
  // Per unit, the areas are 4, 8 and 32 words long at strides of 0x10, 0x20 and 0x80 bytes. For
  // example, unit 1 alone sends 0x210 (4 words), 0x320 (8) and 0x480 (32).
  if ((dirty & 0xC) == 0xC) {  // both texture units: one packet per area
    Push(0x200, &r[0x200], 8 * 4);
    Push(0x300, &r[0x300], 16 * 4);
    Push(0x400, &r[0x400], 64 * 4);
  } else {
    for (uint32_t unit = 0; unit < 2; ++unit) {
      if (!(dirty & 4u << unit)) continue;
      Push(0x200 + 0x10 * unit, &r[0x200 + 0x10 * unit], 4 * 4);
      Push(0x300 + 0x20 * unit, &r[0x300 + 0x20 * unit], 8 * 4);
      Push(0x400 + 0x80 * unit, &r[0x400 + 0x80 * unit], 32 * 4);
    }
  }
  for (const Block& b : kAfter)
    if (dirty & 1u << b.bit) Push(b.reg, &r[b.reg], b.words * 4);
  m_Pending &= ~dirty;
  // 0x1BFF leaves bit 10, which no block here sends, and every bit above 12 set in m_Dirty.
  m_Dirty &= ~0x1BFFu;
}

void Command::UpdateTSE(int mode) {
  // Setting TSE_MODE_NONE only records the mode. The restore path relies on this: it clears
  // m_TseMode first so the next call is not skipped as the same mode.
  if (mode < TSE_MODE_NONE || mode > TSE_MODE_4 || mode == m_TseMode) return;
  m_TseMode = mode;
  if (mode == TSE_MODE_NONE) return;
  for (uint32_t selector = 1; selector <= 2; ++selector) {
    uint32_t bytes = 0;
    const uint8_t* table = GetTseTable(mode, int(selector), &bytes);
    if (table == nullptr || bytes <= 11) continue;
    Push(0x908, 0);
    Push(0x910, table, 12);
    // Only whole 12-byte records are sent, each prefixed by its selector word. A table of 80
    // records (960 bytes) gives one packet to 0x910 and 79 to 0x90C, then the closing selector
    // write.
    for (uint32_t offset = 12; offset + 12 <= bytes; offset += 12) {
      uint32_t words[4] = {selector, 0, 0, 0};
      memcpy(&words[1], table + offset, 12);
      Push(0x90C, words, 16);
    }
    Push(0x90C, selector);
  }
}

void Command::Render() { Push(0x010, &m_Reg[0x010], 4 * 4); }

void Command::Blit() {
  Push(0x280, &m_Reg[0x280], 10 * 4);
  Push(0x01C, 0x7000);
}

void Command::Flush() { RunAndChangeUp(1); }

void Command::Finish() {
  Flush();
  // Succeeds only once all three free slots are back, that is, once the monitor has released every
  // buffer still out, including the one just flushed. The Ups then restore the count of 3.
  for (int i = 0; i < 3; ++i) m_FreeSem.Down();
  for (int i = 0; i < 3; ++i) m_FreeSem.Up();
}

void Command::RunAndChangeUp(int changeUp) {
  if (!m_Valid || !m_pQueue->IsValid()) return;
  CommandLinkedMemory* linked = nullptr;
  if (changeUp) {
    linked = m_pLinked;
    m_pLinked = &m_Linked[m_LinkedIndex];
    m_LinkedIndex = (m_LinkedIndex + 1) % 4;
  }
  // Down comes before Run and only three slots exist. So by the time the writer moves to the next
  // queue, the monitor has released it, because it releases queues in submission order.
  m_FreeSem.Down();
  if (m_pQueue->Run(m_hDevice, linked) == 0) {
    // The core lost its state: the next buffer re-sends the microcode and every register
    // block as they stood at the previous submission.
    m_pQueue = &m_Queues[m_QueueIndex];
    m_QueueIndex = (m_QueueIndex + 1) % 4;
    m_FreeSem.Down();
    UpdateTSE(TSE_MODE_NONE);
    UpdateTSE(m_SubmittedTseMode);
    m_Dirty |= kAllBlocks;
    FlushDirty(&m_Submitted);
    m_pQueue->Run(m_hDevice, nullptr);
    m_SubmittedSem.Up();
  }
  m_SubmittedTseMode = m_TseMode;
  // From here on, m_Submitted is the state to restore if a later submission fails.
  m_Pending = kAllBlocks;
  m_Submitted = m_Reg;
  m_SubmittedSem.Up();
  m_pQueue = &m_Queues[m_QueueIndex];
  m_QueueIndex = (m_QueueIndex + 1) % 4;
}

}  // namespace EGL
