// Sorted array of a heap's free nodes, grown by doubling; node objects kept for reuse.
#include "memory/FreeIndex.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace EGL {
namespace {
// Size fills the high half and address the low half, so keys sort by size, then by address among
// equal sizes.
uint64_t Key(uint32_t size, uint32_t physical) { return uint64_t{size} << 32 | physical; }

void* g_pSpare = nullptr;  // storage of kept nodes, each holding the address of the next
}  // namespace

uint32_t FreeIndex::Place(const MemoryHeap* heap, uint32_t size, uint32_t physical) {
  // A binary search without branches on the comparisons, which no predictor guesses.
  const FreeEntry* entries = heap->m_pFreeEntries;
  uint32_t n = heap->m_FreeCount;
  if (n == 0) return 0;
  const uint64_t key = Key(size, physical);
  const FreeEntry* base = entries;
  // Each pass keeps the half holding the first entry not below key: with keys 10, 20, 30, 40 and
  // key 25, base stays at 10, then moves to 20, and the test on return adds one, giving 2.
  while (n > 1) {
    uint32_t half = n / 2;
    base = base[half].key < key ? base + half : base;
    n -= half;
  }
  return uint32_t(base - entries) + (base->key < key ? 1 : 0);
}

bool FreeIndex::Reserve(MemoryHeap* heap, uint32_t more) {
  // Room is counted from all nodes, since Split adds nodes (TakeNode counts them) whose entries
  // Insert later writes without checking.
  uint64_t need = uint64_t{heap->m_NodeCount} + more;
  if (need <= heap->m_FreeCapacity) return true;
  uint64_t capacity = heap->m_FreeCapacity < 16 ? 16 : 2 * uint64_t{heap->m_FreeCapacity};
  while (capacity < need) capacity *= 2;
  // A failed growth leaves the old array and capacity as they were.
  if (capacity > 0xFFFFFFFFu) return false;
  void* grown = std::realloc(heap->m_pFreeEntries, capacity * sizeof(FreeEntry));
  if (grown == nullptr) return false;
  heap->m_pFreeEntries = static_cast<FreeEntry*>(grown);
  heap->m_FreeCapacity = uint32_t(capacity);
  return true;
}

void FreeIndex::Insert(MemoryHeap* heap, MemoryNode* node) {
  uint32_t at = Place(heap, node->m_Size, node->m_Physical);
  FreeEntry* e = heap->m_pFreeEntries + at;
  // Callers reserve room first; nothing is checked here.
  std::memmove(e + 1, e, (heap->m_FreeCount - at) * sizeof(FreeEntry));
  *e = FreeEntry{Key(node->m_Size, node->m_Physical), node};
  ++heap->m_FreeCount;
}

void FreeIndex::Erase(MemoryHeap* heap, MemoryNode* node) {
  uint32_t at = Place(heap, node->m_Size, node->m_Physical);
  // A node is found only by the key it was inserted under, so its size must not change before it
  // is erased.
  if (at == heap->m_FreeCount || heap->m_pFreeEntries[at].node != node) return;
  FreeEntry* e = heap->m_pFreeEntries + at;
  std::memmove(e, e + 1, (heap->m_FreeCount - at - 1) * sizeof(FreeEntry));
  --heap->m_FreeCount;
}

// Address 0 is the smallest key of a size.
uint32_t FreeIndex::LowerBound(const MemoryHeap* heap, uint32_t size) { return Place(heap, size, 0); }

void FreeIndex::Release(MemoryHeap* heap) {
  std::free(heap->m_pFreeEntries);
  heap->m_pFreeEntries = nullptr;
  heap->m_FreeCount = heap->m_FreeCapacity = 0;
}

MemoryNode* FreeIndex::Split(MemoryHeap* heap, MemoryNode* node, uint32_t offset) {
  if (node == nullptr || offset == 0 || offset >= node->m_Size) {
    TG4_HEAP_ASSERT("InsertNewNode", 155);
    return nullptr;
  }
  MemoryNode* rest = TakeNode(heap);
  if (rest == nullptr) {
    TG4_HEAP_ASSERT("InsertNewNode", 156);
    return nullptr;
  }
  // A 0x1000-byte node at P split at 0x300 keeps 0x300 bytes; the rest gets 0xD00 at P+0x300. The
  // index is not updated here.
  rest->m_Size = node->m_Size - offset;
  rest->m_Physical = node->m_Physical + offset;
  rest->m_pVirtual = node->m_pVirtual + offset;
  rest->m_pPrev = node;
  rest->m_pNext = node->m_pNext;
  if (node->m_pNext != nullptr) node->m_pNext->m_pPrev = rest;
  node->m_pNext = rest;
  node->m_Size = offset;
  return rest;
}

MemoryNode* FreeIndex::TakeNode(MemoryHeap* heap) {
  void* storage = g_pSpare;
  if (storage != nullptr) {
    // A kept storage holds the next one's address in its first bytes.
    std::memcpy(&g_pSpare, storage, sizeof g_pSpare);
  } else {
    storage = ::operator new(sizeof(MemoryNode), std::nothrow);
    if (storage == nullptr) return nullptr;
  }
  if (heap != nullptr) ++heap->m_NodeCount;
  return new (storage) MemoryNode(heap);
}

void FreeIndex::DropNode(MemoryNode* node) {
  void* storage = node;
  if (node->m_pHeap != nullptr) --node->m_pHeap->m_NodeCount;
  node->~MemoryNode();
  // After the destructor has unlinked the node, its first bytes take the old head.
  std::memcpy(storage, &g_pSpare, sizeof g_pSpare);
  g_pSpare = storage;
}

void FreeIndex::ReleaseSpareNodes() {
  while (g_pSpare != nullptr) {
    void* storage = g_pSpare;
    std::memcpy(&g_pSpare, storage, sizeof g_pSpare);
    ::operator delete(storage);
  }
}

}  // namespace EGL
