// The free nodes of one heap, in an array sorted by size and then address, so best fit finds the
// smallest fitting node (lowest address among equals) without walking the used ones; and the
// store that hands out and takes back node objects. Both run under the allocator's mutex.
#pragma once

#include <cstdint>

#include <tg4/Memory.h>
#include "memory/HeapAssert.h"

namespace EGL {

struct FreeEntry {
  uint64_t key;  // size in the high half, physical address in the low one
  MemoryNode* node;
};

struct FreeIndex {
  // Room for as many free nodes as the heap has nodes and `more`: insertions then cannot fail.
  static bool Reserve(MemoryHeap* heap, uint32_t more);
  static void Insert(MemoryHeap* heap, MemoryNode* node);
  // Takes out a node by the size and address it was inserted with.
  static void Erase(MemoryHeap* heap, MemoryNode* node);
  // The place of the first free node of at least `size` bytes in the order (the count when none).
  static uint32_t LowerBound(const MemoryHeap* heap, uint32_t size);
  static uint32_t Count(const MemoryHeap* heap) { return heap->m_FreeCount; }
  static MemoryNode* At(const MemoryHeap* heap, uint32_t i) { return heap->m_pFreeEntries[i].node; }
  // The size of the largest free node, 0 when none.
  static uint32_t Largest(const MemoryHeap* heap) {
    return heap->m_FreeCount == 0 ? 0 : uint32_t(heap->m_pFreeEntries[heap->m_FreeCount - 1].key >> 32);
  }
  static void Release(MemoryHeap* heap);

  // Splits node at offset: a new node takes the rest and follows it in the list; the rest or
  // null (reported) when the offset is not inside the node or no node can be had.
  static MemoryNode* Split(MemoryHeap* heap, MemoryNode* node, uint32_t offset);
  // A node for the heap (from the kept ones when there are), or null.
  static MemoryNode* TakeNode(MemoryHeap* heap);
  // Unlinks the node from its heap's list, as its destructor does, and keeps it for reuse.
  static void DropNode(MemoryNode* node);
  // Frees the kept nodes (when no heap is left).
  static void ReleaseSpareNodes();

 private:
  // The place of the first entry not below (size, physical).
  static uint32_t Place(const MemoryHeap* heap, uint32_t size, uint32_t physical);
};

}  // namespace EGL
