// The command stream: register-write packets in four device-memory buffers, the register
// shadow with its dirty blocks, and the monitor thread that gives buffers back once the core
// has finished them.
#pragma once

#include <atomic>
#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>
#include <tg4/OsLayer.h>

namespace EGL {

// Image of the core's registers 0x000-0x87F; the word at byte offset a holds register a.
struct TG4REG {
  uint32_t words[0x880 / 4];
  // The word of the register at byte address reg (below 0x880, not checked).
  uint32_t& operator[](uint32_t reg) { return words[reg / 4]; }
  uint32_t operator[](uint32_t reg) const { return words[reg / 4]; }
};

enum TSE_MODE { TSE_MODE_NONE = -1, TSE_MODE_0 = 0, TSE_MODE_1, TSE_MODE_2, TSE_MODE_3, TSE_MODE_4 };

// References to device memory that the commands of one buffer use.
class TG4_API CommandLinkedMemory {
 public:
  // Starts empty; the destructor releases what it still holds.
  CommandLinkedMemory();
  ~CommandLinkedMemory();
  CommandLinkedMemory(const CommandLinkedMemory&) = delete;
  CommandLinkedMemory& operator=(const CommandLinkedMemory&) = delete;
  // Takes one reference to the memory: 1, or 0 for null or when the list could not grow.
  int Add(Memory* memory);
  // Drops every reference taken and empties the list.
  void Release();
  int32_t GetCount() const { return m_Count; }

 private:
  int32_t m_Capacity;
  int32_t m_Count;
  Memory** m_Entries;
};

// One command buffer of 32768 bytes.
class TG4_API CommandQ {
 public:
  static constexpr uint32_t kBytes = 32768;
  // Allocates its device buffer (HasBuffer false when none could be had); the destructor frees it.
  CommandQ();
  ~CommandQ();
  CommandQ(const CommandQ&) = delete;
  CommandQ& operator=(const CommandQ&) = delete;
  // Appends a register-write packet: 1, or 0 when it doesn't fit beside the trailer (nothing
  // written).
  int Push(uint32_t reg, uint32_t value);
  int Push(uint32_t reg, const void* data, uint32_t bytes);
  // Appends the trailer and submits the buffer, keeping linked until Release; the ioctl result.
  int Run(int fd, CommandLinkedMemory* linked);
  // Drops the linked references and empties the buffer.
  void Release();
  int IsValid() const { return m_Used > 0; }
  bool HasBuffer() const { return m_pNode != nullptr; }
  // The buffer's physical address, 0 without a buffer.
  uint32_t GetPhysical() const;
  uint32_t GetUsed() const { return m_Used; }

 private:
  int Append(uint32_t header, const void* data, uint32_t bytes);
  uint8_t* m_pWrite;
  MemoryNode* m_pNode;
  uint32_t m_Used;
  CommandLinkedMemory* m_pLinked;
};

class TG4_API Command : public Object, public ThreadManager {
 public:
  // Opens the device, allocates four buffers and starts the monitor thread; IsValid tells whether it
  // all worked. The destructor finishes the work, stops the thread and frees the buffers.
  Command();
  ~Command() override;
  // Gives each buffer back once the core has finished it, releasing the memory its commands used.
  void MonitorThread() override;

  // Appends to the current buffer, submitting it and moving on when full: 1, or 0 when the packet
  // doesn't fit even an empty buffer (dropped).
  int Push(uint32_t reg, uint32_t value);
  int Push(uint32_t reg, const void* data, uint32_t bytes);
  // Keeps a reference to the memory until the core has finished the current buffer; null is ignored.
  void LinkMemory(Memory* memory);
  // Sends the dirty register blocks of the shadow and clears their bits.
  void FlushDirty(TG4REG* shadow);
  // Uploads the microcode tables of a mode when it differs from the last; -1 forgets the last.
  void UpdateTSE(int mode);
  // Push the draw or the blit command from the current shadow.
  void Render();
  void Blit();
  // Submits the current buffer; Finish also waits until the core has finished every buffer.
  void Flush();
  void Finish();
  // Submits the current buffer and makes the next one current.
  void RunAndChangeUp(int changeUp);
  // False when a buffer or a semaphore could not be made: pushes then fail, flushes do nothing.
  bool IsValid() const { return m_Valid; }

  int m_hDevice;
  int32_t m_MonitorIndex;
  int32_t m_TseMode;
  uint32_t m_Dirty;
  int32_t m_SubmittedTseMode;
  TG4REG m_Submitted;
  uint32_t m_Pending;
  SemaphoreLock m_SubmittedSem;
  SemaphoreLock m_FreeSem;
  std::atomic<int32_t> m_Stop;
  int32_t m_LinkedIndex;
  CommandLinkedMemory m_Linked[4];
  CommandLinkedMemory* m_pLinked;
  int32_t m_QueueIndex;
  CommandQ m_Queues[4];
  CommandQ* m_pQueue;
  TG4REG m_Reg;

 private:
  bool m_Valid;
};

// The command streams of the process; the outside libraries make one per context.
extern TG4_API ObjectContainerT<Command> g_CommandContainer;

}  // namespace EGL
