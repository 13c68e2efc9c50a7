// Doubly linked list: linking primitives of the node, list operations and ownership.
#include "util/DblLnkList.h"

#include "util/HostOutput.h"

DblLnkNode::~DblLnkNode() {
  // A node deleted while listed removes itself from its list, which keeps the list's count right;
  // Delete relies on this to count down.
  if (mOwner != nullptr) mOwner->Remove(this);
}

int DblLnkNode::Link(DblLnkList* list, DblLnkNode* previous, DblLnkNode* next) {
  // The owner is set before the neighbour check, and Insert resets it when linking fails.
  mOwner = list;
  if (previous == nullptr || next == nullptr) return 0;
  mPrev = previous;
  mNext = next;
  previous->mNext = this;
  next->mPrev = this;
  return 1;
}

int DblLnkNode::Unlink() {
  // The owner is cleared first, so a node whose links are already null still ends up free.
  mOwner = nullptr;
  if (mNext == nullptr || mPrev == nullptr) return 0;
  mPrev->mNext = mNext;
  mNext->mPrev = mPrev;
  mNext = nullptr;
  mPrev = nullptr;
  return 1;
}

DblLnkList::DblLnkList(MemoryAllocator* allocator) : mSentinel(new DblLnkNode), mAllocator(allocator) {
  // Passing an allocator is reported through HostAssert with module 0; the list is still built and
  // allocates with new.
  if (allocator != nullptr) { HostAssert(0, "0", "source/client/saplayer/linux/host_if/DblLnkList", 95); }
  // The sentinel points at itself, so an empty list has Begin and End at the sentinel and
  // insertion needs no null cases.
  mSentinel->mNext = mSentinel;
  mSentinel->mPrev = mSentinel;
  // Because the sentinel counts as held, InsertBefore with it appends and InsertAfter with it
  // prepends.
  mSentinel->mOwner = this;
}

DblLnkList::~DblLnkList() {
  DeleteAll();
  // Clearing the owner keeps the sentinel's destructor from calling Remove on a list being
  // destroyed.
  mSentinel->mOwner = nullptr;
  delete mSentinel;
}

// A node already in a list is refused: linking it twice would corrupt both lists.
int DblLnkList::Insert(DblLnkNode* node, DblLnkNode* previous, DblLnkNode* next) {
  if (node == nullptr || node->mOwner != nullptr) return 0;
  if (node->Link(this, previous, next) == 0) {
    node->mOwner = nullptr;
    return 0;
  }
  ++mCount;
  return 1;
}

int DblLnkList::PushBack(DblLnkNode* node) { return Insert(node, mSentinel->mPrev, mSentinel); }

int DblLnkList::PushFront(DblLnkNode* node) { return Insert(node, mSentinel, mSentinel->mNext); }

int DblLnkList::InsertBefore(DblLnkNode* node, DblLnkNode* where) {
  if (!Holds(where)) return 0;
  return Insert(node, where->mPrev, where);
}

int DblLnkList::InsertAfter(DblLnkNode* node, DblLnkNode* where) {
  if (!Holds(where)) return 0;
  return Insert(node, where, where->mNext);
}

int DblLnkList::Remove(DblLnkNode* node) {
  // The sentinel is refused so the ring keeps its anchor, and nodes owned by other lists fail
  // Holds.
  if (!Holds(node) || node == mSentinel) return 0;
  if (node->Unlink() == 0) return 0;
  --mCount;
  return 1;
}

DblLnkNode* DblLnkList::Begin() const { return mSentinel->mNext; }

DblLnkNode* DblLnkList::End() const { return mSentinel->mPrev; }

DblLnkNode* DblLnkList::GetNextNode(DblLnkNode* node) const {
  // The walk returns null at the tail rather than the sentinel. Begin on an empty list still
  // returns the sentinel itself, so callers check Count first.
  if (node == nullptr || node->mNext == mSentinel) return nullptr;
  return node->mNext;
}

void DblLnkList::Delete(DblLnkNode* node) {
  if (node == nullptr || node == mSentinel) return;
  delete node;  // the node's destructor unlinks it and counts down
}

// Each pass deletes the first node, whose destructor lowers mCount, so the loop ends after Count
// passes.
void DblLnkList::DeleteAll() {
  while (mCount > 0) Delete(Begin());
}
