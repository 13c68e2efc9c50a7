// The free nodes of one heap, ordered by size and then address, so best fit finds the smallest
// fitting node (lowest address among equals) without walking the used ones; and the store that
// hands out and takes back node objects. Both run under the allocator's mutex.
#pragma once

#include <cstdint>

#include "memory/HeapAssert.h"
#include "tg4/Memory.h"

namespace EGL {

struct FreeTree {
  static void Insert(MemoryHeap* heap, MemoryNode* node);
  static void Erase(MemoryHeap* heap, MemoryNode* node);
  // The first node of at least `size` bytes in tree order, or null; then the next in order.
  static MemoryNode* LowerBound(const MemoryHeap* heap, uint32_t size);
  static MemoryNode* Next(MemoryNode* node);

  // Splits node at offset: a new node takes the rest and follows it in the list; the rest or
  // null (reported) when the offset is not inside the node or no node can be had.
  static MemoryNode* Split(MemoryHeap* heap, MemoryNode* node, uint32_t offset);

  // A node for the heap (from the spare ones when there are), or null.
  static MemoryNode* TakeNode(MemoryHeap* heap);
  // Unlinks the node from its heap's list, as its destructor does, and keeps it for reuse.
  static void DropNode(MemoryNode* node);
  // Frees the kept nodes (when no heap is left).
  static void ReleaseSpareNodes();

 private:
  static void RotateUp(MemoryHeap* heap, MemoryNode* node);
};

}  // namespace EGL
