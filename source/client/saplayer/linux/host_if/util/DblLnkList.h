// Intrusive circular doubly linked list with a sentinel node; the list owns its nodes.
#pragma once

class DblLnkList;
class MemoryAllocator;

class DblLnkNode {
 public:
  DblLnkNode() = default;
  virtual ~DblLnkNode();  // leaves its owning list

  // Records the owner; links between both neighbours when both are given (1), else 0.
  int Link(DblLnkList* list, DblLnkNode* previous, DblLnkNode* next);
  // Clears the owner; joins the neighbours when both links are set (1), else 0.
  int Unlink();

  DblLnkNode* mNext = nullptr;
  DblLnkNode* mPrev = nullptr;
  DblLnkList* mOwner = nullptr;

 private:
  DblLnkNode(const DblLnkNode&) = delete;
  DblLnkNode& operator=(const DblLnkNode&) = delete;
};

class DblLnkList {
 public:
  explicit DblLnkList(MemoryAllocator* allocator = nullptr);  // the allocator must be null
  virtual ~DblLnkList();
  virtual void Delete(DblLnkNode* node);

  int PushBack(DblLnkNode* node);
  int PushFront(DblLnkNode* node);
  int InsertBefore(DblLnkNode* node, DblLnkNode* where);
  int InsertAfter(DblLnkNode* node, DblLnkNode* where);
  int Remove(DblLnkNode* node);
  DblLnkNode* Begin() const;  // the sentinel when empty
  DblLnkNode* End() const;    // the sentinel when empty
  DblLnkNode* GetNextNode(DblLnkNode* node) const;
  int Count() const { return mCount; }
  void DeleteAll();

 private:
  DblLnkList(const DblLnkList&) = delete;
  DblLnkList& operator=(const DblLnkList&) = delete;
  bool Holds(const DblLnkNode* node) const { return node != nullptr && node->mOwner == this; }
  int Insert(DblLnkNode* node, DblLnkNode* previous, DblLnkNode* next);

  DblLnkNode* mSentinel;
  int mCount = 0;
  [[maybe_unused]] MemoryAllocator* mAllocator;  // always null: the list allocates with new
};

// A position in a list, copied as a pair.
struct DblLnkIterator {
  DblLnkList* mList;
  DblLnkNode* mNode;
};
