// A treap of free nodes keyed by (size, physical address), with parent links for in-order walks.
// Priorities come from the address, so the shape is the same for the same sequence of calls.
#include "memory/FreeTree.h"

#include <cstring>
#include <new>

namespace EGL {
namespace {
bool Less(const MemoryNode* a, const MemoryNode* b) {
  return a->GetSize() != b->GetSize() ? a->GetSize() < b->GetSize() : a->GetPhysical() < b->GetPhysical();
}

// Mixes the address bits through xor-shifts and multiplications, so the priority depends only on
// the address.
uint32_t Scramble(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  return v ^ (v >> 16);
}

void* g_pSpare = nullptr;  // storage of kept nodes, each holding the address of the next
}  // namespace

// Moves x above its parent p: x's subtree on p's side passes to p, p becomes x's child, and x
// takes p's place under the grandparent or as root; in-order sequence is unchanged. x must have a
// parent.
void FreeTree::RotateUp(MemoryHeap* heap, MemoryNode* x) {
  MemoryNode* p = x->m_pUp;
  MemoryNode* g = p->m_pUp;
  if (p->m_pLeft == x) {
    p->m_pLeft = x->m_pRight;
    if (x->m_pRight != nullptr) x->m_pRight->m_pUp = p;
    x->m_pRight = p;
  } else {
    p->m_pRight = x->m_pLeft;
    if (x->m_pLeft != nullptr) x->m_pLeft->m_pUp = p;
    x->m_pLeft = p;
  }
  p->m_pUp = x;
  x->m_pUp = g;
  if (g == nullptr) {
    heap->m_pFreeRoot = x;
  } else if (g->m_pLeft == p) {
    g->m_pLeft = x;
  } else {
    g->m_pRight = x;
  }
}

void FreeTree::Insert(MemoryHeap* heap, MemoryNode* node) {
  node->m_pLeft = node->m_pRight = nullptr;
  // Lower priority rises toward the root: the loop at the end lifts the node while its priority is
  // below its parent's.
  node->m_Priority = Scramble(node->m_Physical);
  if (node->m_Size > heap->m_FreeBound) heap->m_FreeBound = node->m_Size;
  MemoryNode* parent = nullptr;
  MemoryNode** link = &heap->m_pFreeRoot;
  // Descends as in a plain search tree to an empty link; an equal key goes right.
  while (*link != nullptr) {
    parent = *link;
    link = Less(node, parent) ? &parent->m_pLeft : &parent->m_pRight;
  }
  *link = node;
  node->m_pUp = parent;
  while (node->m_pUp != nullptr && node->m_Priority < node->m_pUp->m_Priority) RotateUp(heap, node);
}

void FreeTree::Erase(MemoryHeap* heap, MemoryNode* node) {
  // Lifting the child of lower priority keeps each parent below its children; the node sinks until
  // it is a leaf.
  while (node->m_pLeft != nullptr || node->m_pRight != nullptr) {
    MemoryNode* child = node->m_pRight == nullptr                                ? node->m_pLeft
                        : node->m_pLeft == nullptr                               ? node->m_pRight
                        : node->m_pLeft->m_Priority < node->m_pRight->m_Priority ? node->m_pLeft
                                                                                 : node->m_pRight;
    RotateUp(heap, child);
  }
  MemoryNode* parent = node->m_pUp;
  if (parent == nullptr) {
    heap->m_pFreeRoot = nullptr;
  } else if (parent->m_pLeft == node) {
    parent->m_pLeft = nullptr;
  } else {
    parent->m_pRight = nullptr;
  }
  node->m_pUp = nullptr;
}

MemoryNode* FreeTree::LowerBound(const MemoryHeap* heap, uint32_t size) {
  MemoryNode* found = nullptr;
  for (MemoryNode* n = heap->m_pFreeRoot; n != nullptr;) {
    // Each node big enough is remembered and the search goes left for a smaller one: with sizes
    // 64, 128 and 256 and size 100, it ends at 128.
    if (n->m_Size >= size) {
      found = n;
      n = n->m_pLeft;
    } else {
      n = n->m_pRight;
    }
  }
  return found;
}

MemoryNode* FreeTree::Next(MemoryNode* node) {
  // The successor is the leftmost node of the right subtree when there is one.
  if (node->m_pRight != nullptr) {
    node = node->m_pRight;
    while (node->m_pLeft != nullptr) node = node->m_pLeft;
    return node;
  }
  while (node->m_pUp != nullptr && node->m_pUp->m_pRight == node) node = node->m_pUp;
  return node->m_pUp;
}

MemoryNode* FreeTree::Split(MemoryHeap* heap, MemoryNode* node, uint32_t offset) {
  if (node == nullptr || offset == 0 || offset >= node->m_Size) {
    TG4_HEAP_ASSERT("InsertNewNode", 155);
    return nullptr;
  }
  MemoryNode* rest = TakeNode(heap);
  if (rest == nullptr) {
    TG4_HEAP_ASSERT("InsertNewNode", 156);
    return nullptr;
  }
  // The node keeps offset bytes; the tree is not updated here.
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

MemoryNode* FreeTree::TakeNode(MemoryHeap* heap) {
  void* storage = g_pSpare;
  if (storage != nullptr) {
    // The first bytes of kept storage hold the next kept one's address.
    std::memcpy(&g_pSpare, storage, sizeof g_pSpare);
  } else {
    storage = ::operator new(sizeof(MemoryNode), std::nothrow);
    if (storage == nullptr) return nullptr;
  }
  return new (storage) MemoryNode(heap);
}

void FreeTree::DropNode(MemoryNode* node) {
  void* storage = node;
  // The destructor unlinks the node before its first bytes are overwritten with the old head.
  node->~MemoryNode();
  std::memcpy(storage, &g_pSpare, sizeof g_pSpare);
  g_pSpare = storage;
}

void FreeTree::ReleaseSpareNodes() {
  while (g_pSpare != nullptr) {
    void* storage = g_pSpare;
    std::memcpy(&g_pSpare, storage, sizeof g_pSpare);
    ::operator delete(storage);
  }
}

}  // namespace EGL
