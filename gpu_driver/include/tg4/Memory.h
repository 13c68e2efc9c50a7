// Physically contiguous device memory: heaps of blocks from the kernel's contiguous-memory
// driver, sub-allocated best fit, and the reference-counted EGL::Memory on top.
#pragma once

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
  // Opens the memory devices with the first heap and puts the heap at the front of the chain; no
  // block until the first allocation. The destructor gives the block back and unlinks the heap.
  MemoryHeap();
  virtual ~MemoryHeap();
  MemoryHeap(const MemoryHeap&) = delete;
  MemoryHeap& operator=(const MemoryHeap&) = delete;

  // The front heap, made when there is none; the chain owns it.
  static MemoryHeap* GetRoot();
  MemoryHeap* GetNext() const { return m_pNext; }
  // Gets a block of the next power-of-two multiple of 256 KiB and maps it: its virtual address,
  // null for size 0 or when the device refuses. BaseFree gives the block back.
  uint8_t* BaseMalloc(uint32_t size);
  void BaseFree();
  // Best fit in this heap: the node, owned by the heap, or null when nothing fits.
  MemoryNode* HeapAlloc(uint32_t size, MemoryAlign align);
  // Splits node at offset bytes, the rest becoming a new node after it; answers node.
  MemoryNode* InsertNewNode(MemoryNode* node, uint32_t offset);
  // Keeps this heap as the one entirely free heap, destroying the one kept before; Unregister
  // forgets it, CleanFreeHeap destroys it (without a lock: no other thread may allocate then).
  void RegisterFreeHeap();
  void UnregisterFreeHeap();
  static void CleanFreeHeap();

  // The block as the device gave it: handle 0, null and size 0 without one. The nodes stay the
  // heap's.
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
  // Nodes belong to their heap: use Malloc and Free, not new and delete.
  explicit MemoryNode(MemoryHeap* heap);
  ~MemoryNode();
  MemoryNode(const MemoryNode&) = delete;
  MemoryNode& operator=(const MemoryNode&) = delete;

  // A used node of size bytes at the alignment, owned by its heap until Free; null for size 0 or
  // when no device block can be had.
  static MemoryNode* Malloc(uint32_t size, MemoryAlign align);
  // 1 when the node went back to its heap, 0 for a node that was not in use.
  int Free();

  // Neighbours in address order, null at the ends; all of them belong to the heap.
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
  // Empty: no node, size 0. The destructor frees the node, if any.
  Memory();
  ~Memory() override;

  // 1 with size bytes backing the object, 0 for size 0 or when none can be had (the object then
  // has none). A single-owner block large enough is kept; a shared one, which the core may still
  // read, is never reused.
  int Alloc(uint32_t size, MemoryAlign align);
  // Describes memory the caller owns and keeps; frees the own node first: 1 when one was freed,
  // else 0.
  int Assign(uint32_t size, void* virtualAddress, uint32_t physical);
  // Copies into this memory; 0 (nothing copied) when a range leaves either memory.
  int Write(uint32_t offset, const Memory* source, uint32_t sourceOffset, uint32_t length);
  // From a plain pointer: 1 when copied (or length 0), 0 for null data or a range past the end.
  int Write(uint32_t offset, const void* data, uint32_t length);

  // The size last asked for and the block's addresses; null, 0 and no node when empty. The node
  // stays this object's.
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

// A new unlinked Memory of size bytes with the caller as its one owner (Release it); null for size
// 0 or when no memory can be had.
extern "C" TG4_API EGL::Memory* __drv_memory_alloc(uint32_t size, EGL::MemoryAlign align);
