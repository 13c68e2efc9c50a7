// Memory of one parsed document (internal to the library): the maps, entries, member names and
// texts the reader makes are carved from a few large blocks instead of a heap block each. Every
// map carved from it holds a reference, so a part of the document moved out of its tree keeps
// the blocks alive; the last reference frees them. Values of one document may be moved out
// and freed or grown on different threads, which cannot know that they share the blocks: the
// count is atomic (one locked add per container made or freed), and once the reader is done
// (`share`) what is taken from the blocks is taken under a lock.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include <SparvoJSON/JsonReader.h>

namespace OZM {

class Arena {
 public:
  // Null when memory runs out or the first block would pass the budget. `expected` sizes the
  // first block (the document's length); the budget counts it, and every block added while the
  // arena follows a text.
  static Arena* Create(size_t expected, Reader::Budget& budget);

  void retain() {
    // Containers are made by the reader alone, before its document is shared: no locked add.
    if (!mShared.load(std::memory_order_relaxed))
      mRefs.store(mRefs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
      mRefs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() {
    if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy(this);
  }

  // Null when memory runs out.
  void* allocate(size_t bytes, size_t alignment) {
    if (mShared.load(std::memory_order_relaxed)) return allocateShared(bytes, alignment);
    return take(bytes, alignment);
  }
  // True when text lies in one of the blocks.
  bool owns(const void* text) const;
  // The reader is done: the document's values may now live on several threads.
  void share() { mShared.store(true, std::memory_order_relaxed); }
  // While a text is read into the arena: its bounds and the reading position, so that a block
  // added late is sized by what the rest of the text is likely to take. Null cursor: no more,
  // and blocks added later (a document's values changed) are no longer counted.
  void follow(const char* const* cursor, const char* begin, const char* end) {
    mCursor = cursor;
    mTextBegin = begin;
    mTextEnd = end;
    if (cursor == nullptr) mBudget = nullptr;
  }

 private:
  struct Block;
  Arena() = default;
  static void Destroy(Arena* arena);
  // The first block, in the same piece of memory right after the arena.
  Block* firstBlock();
  void* grow(size_t bytes, size_t alignment);
  void* allocateShared(size_t bytes, size_t alignment);
  void* take(size_t bytes, size_t alignment) {
    uintptr_t at = (reinterpret_cast<uintptr_t>(mNext) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    if (at + bytes > reinterpret_cast<uintptr_t>(mLimit)) return grow(bytes, alignment);
    mNext = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }

  std::atomic<size_t> mRefs{1};
  std::atomic<bool> mShared{false};
  mutable std::mutex mLock;  // taken only once shared
  Block* mBlocks = nullptr;
  char* mNext = nullptr;
  char* mLimit = nullptr;
  size_t mNextSize = 0;
  size_t mTaken = 0;  // bytes of all blocks
  const char* const* mCursor = nullptr;
  const char* mTextBegin = nullptr;
  const char* mTextEnd = nullptr;
  Reader::Budget* mBudget = nullptr;  // of the reader filling the arena
};

}  // namespace OZM
