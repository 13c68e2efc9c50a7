// Physically contiguous device memory: heaps of blocks from the kernel's contiguous-memory
// driver, sub-allocated best fit, and the reference-counted EGL::Memory on top.
#ifndef TG4_MEMORY_H
#define TG4_MEMORY_H

#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Object.h>
#include <tg4/OsLayer.h>

namespace EGL {

// Alignment in bytes, a power of two (the driver passes 4 and 64).
typedef uint32_t MemoryAlign;

class MemoryNode;
struct FreeIndex;
struct FreeEntry;

class TG4_API MemoryHeap {
 public:
  MemoryHeap();
  virtual ~MemoryHeap();
  MemoryHeap(const MemoryHeap&) = delete;
  MemoryHeap& operator=(const MemoryHeap&) = delete;

  static MemoryHeap* GetRoot();
  MemoryHeap* GetNext() const { return m_pNext; }
  uint8_t* BaseMalloc(uint32_t size);
  void BaseFree();
  MemoryNode* HeapAlloc(uint32_t size, MemoryAlign align);
  MemoryNode* InsertNewNode(MemoryNode* node, uint32_t offset);
  void RegisterFreeHeap();
  void UnregisterFreeHeap();
  static void CleanFreeHeap();

  uint32_t GetHandle() const { return m_Handle; }
  uint8_t* GetVirtual() const { return m_pVirtual; }
  uint32_t GetPhysical() const { return m_Physical; }
  uint32_t GetSize() const { return m_Size; }
  uint32_t GetFreeBytes() const { return m_FreeBytes; }
  MemoryNode* GetFirstNode() const { return m_pFirst; }

  static int m_hVMem;
  static int m_hMem;
  static int m_iDrvRefCount;
  static MemoryHeap* m_pRoot;
  static MemoryHeap* m_pFree;

 private:
  friend class MemoryNode;
  friend struct FreeIndex;
  uint32_t m_Handle;
  MemoryHeap* m_pNext;
  uint8_t* m_pVirtual;
  uint32_t m_Physical;
  uint32_t m_Size;
  uint32_t m_FreeBytes;
  MemoryNode* m_pFirst;
  FreeEntry* m_pFreeEntries;  // the free nodes by size, then address
  uint32_t m_FreeCount;
  uint32_t m_FreeCapacity;
  uint32_t m_NodeCount;
};

class TG4_API MemoryNode {
 public:
  explicit MemoryNode(MemoryHeap* heap);
  ~MemoryNode();
  MemoryNode(const MemoryNode&) = delete;
  MemoryNode& operator=(const MemoryNode&) = delete;

  static MemoryNode* Malloc(uint32_t size, MemoryAlign align);
  // 1 when the node went back to its heap, 0 for a node that was not in use.
  int Free();

  MemoryNode* GetPrev() const { return m_pPrev; }
  MemoryNode* GetNext() const { return m_pNext; }
  MemoryHeap* GetHeap() const { return m_pHeap; }
  int32_t IsUsed() const { return m_Used; }
  uint32_t GetPhysical() const { return m_Physical; }
  uint8_t* GetVirtual() const { return m_pVirtual; }
  uint32_t GetSize() const { return m_Size; }

  static MutexLock m_Mutex;

 private:
  friend class MemoryHeap;
  friend struct FreeIndex;
  MemoryNode* m_pPrev;
  MemoryNode* m_pNext;
  MemoryHeap* m_pHeap;
  int32_t m_Used;
  uint32_t m_Physical;
  uint8_t* m_pVirtual;
  uint32_t m_Size;
};

class TG4_API Memory : public Object {
 public:
  Memory();
  ~Memory() override;

  int Alloc(uint32_t size, MemoryAlign align);
  int Assign(uint32_t size, void* virtualAddress, uint32_t physical);
  // Copies into this memory; 0 (nothing copied) when a range leaves either memory.
  int Write(uint32_t offset, const Memory* source, uint32_t sourceOffset, uint32_t length);
  int Write(uint32_t offset, const void* data, uint32_t length);

  uint32_t GetSize() const { return m_Size; }
  uint8_t* GetVirtual() const { return m_pVirtual; }
  uint32_t GetPhysical() const { return m_Physical; }
  MemoryNode* GetNode() const { return m_pNode; }

 private:
  void FreeNode();
  uint32_t m_Size;
  uint8_t* m_pVirtual;
  uint32_t m_Physical;
  MemoryNode* m_pNode;
};

}  // namespace EGL

extern "C" TG4_API EGL::Memory* __drv_memory_alloc(uint32_t size, EGL::MemoryAlign align);

#endif
