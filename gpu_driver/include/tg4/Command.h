// The command stream: register-write packets in four device-memory buffers, the register
// shadow with its dirty blocks, and the monitor thread that gives buffers back once the core
// has finished them.
#ifndef TG4_COMMAND_H
#define TG4_COMMAND_H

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
  uint32_t& operator[](uint32_t reg) { return words[reg / 4]; }
  uint32_t operator[](uint32_t reg) const { return words[reg / 4]; }
};

enum TSE_MODE { TSE_MODE_NONE = -1, TSE_MODE_0 = 0, TSE_MODE_1, TSE_MODE_2, TSE_MODE_3, TSE_MODE_4 };

// References to device memory that the commands of one buffer use.
class TG4_API CommandLinkedMemory {
 public:
  CommandLinkedMemory();
  ~CommandLinkedMemory();
  CommandLinkedMemory(const CommandLinkedMemory&) = delete;
  CommandLinkedMemory& operator=(const CommandLinkedMemory&) = delete;
  int Add(Memory* memory);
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
  CommandQ();
  ~CommandQ();
  CommandQ(const CommandQ&) = delete;
  CommandQ& operator=(const CommandQ&) = delete;
  int Push(uint32_t reg, uint32_t value);
  int Push(uint32_t reg, const void* data, uint32_t bytes);
  int Run(int fd, CommandLinkedMemory* linked);
  void Release();
  int IsValid() const { return m_Used > 0; }
  bool HasBuffer() const { return m_pNode != nullptr; }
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
  Command();
  ~Command() override;
  void MonitorThread() override;

  int Push(uint32_t reg, uint32_t value);
  int Push(uint32_t reg, const void* data, uint32_t bytes);
  void LinkMemory(Memory* memory);
  void FlushDirty(TG4REG* shadow);
  void UpdateTSE(int mode);
  void Render();
  void Blit();
  void Flush();
  void Finish();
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

#endif
