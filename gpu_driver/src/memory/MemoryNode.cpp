// EGL::MemoryNode: the allocation and release entries of device memory. One process-wide
// mutex serialises both; heaps are made and destroyed only under it.
#include <new>

#include <tg4/Memory.h>
#include "memory/FreeIndex.h"
#include "memory/HeapAssert.h"

namespace EGL {

namespace {
class HeapGuard {
 public:
  // The lock is held from construction to the end of the scope, so every return below releases it.
  HeapGuard() { MemoryNode::m_Mutex.Lock(); }
  ~HeapGuard() { MemoryNode::m_Mutex.UnLock(); }
};
}  // namespace

MemoryNode::MemoryNode(MemoryHeap* heap)
    : m_pPrev(nullptr), m_pNext(nullptr), m_pHeap(heap), m_Used(0), m_Physical(0), m_pVirtual(nullptr), m_Size(0) {}

MemoryNode::~MemoryNode() {
  if (m_pPrev != nullptr) m_pPrev->m_pNext = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  if (m_pHeap != nullptr && m_pHeap->m_pFirst == this) m_pHeap->m_pFirst = m_pNext;
}

MemoryNode* MemoryNode::Malloc(uint32_t size, MemoryAlign align) {
  if (size == 0) return nullptr;
  // Align must be a nonzero power of two: 0x30 fails since 0x30 & 0x2F is 0x20.
  if (align == 0 || (align & (align - 1)) != 0) {
    TG4_HEAP_ASSERT("Malloc", 463);
    return nullptr;
  }
  HeapGuard guard;
  MemoryHeap* root = MemoryHeap::GetRoot();
  if (root == nullptr) return nullptr;
  for (MemoryHeap* heap = root; heap != nullptr; heap = heap->GetNext()) {
    if (MemoryNode* node = heap->HeapAlloc(size, align)) return node;
    // A heap with no handle after HeapAlloc had its block refused or given back, and later heaps
    // are not tried.
    if (heap->GetHandle() == 0) return nullptr;  // the device refused a block
  }
  MemoryHeap* fresh = new (std::nothrow) MemoryHeap;
  if (fresh == nullptr) return nullptr;
  MemoryNode* node = fresh->HeapAlloc(size, align);
  // The constructor linked the new heap into the root list; deleting it unlinks it again.
  if (node == nullptr) delete fresh;
  return node;
}

int MemoryNode::Free() {
  if (m_pHeap == nullptr) {
    TG4_HEAP_ASSERT("Free", 509);
    return 0;
  }
  HeapGuard guard;
  if (!m_Used) {
    TG4_HEAP_ASSERT("Free", 510);
    return 0;
  }
  // Kept in a local because this node may be dropped during the merge.
  MemoryHeap* heap = m_pHeap;
  heap->m_FreeBytes += m_Size;
  m_Used = 0;
  MemoryNode* merged = this;
  if (m_pPrev != nullptr && !m_pPrev->m_Used) {
    merged = m_pPrev;
    // Erased before its size grows, since the index finds it by the old size.
    FreeIndex::Erase(heap, merged);
    merged->m_Size += m_Size;
    FreeIndex::DropNode(this);
  }
  MemoryNode* next = merged->m_pNext;
  if (next != nullptr && !next->m_Used) {
    FreeIndex::Erase(heap, next);
    merged->m_Size += next->m_Size;
    FreeIndex::DropNode(next);
  }
  FreeIndex::Insert(heap, merged);
  // A wholly free heap is registered, which deletes any other heap registered before it.
  if (heap->m_FreeBytes == heap->m_Size) heap->RegisterFreeHeap();
  return 1;
}

}  // namespace EGL
