// Memory of one parsed document (internal to the library): the maps, entries, member names and
// texts the reader makes are carved from a few large blocks instead of a heap block each. Every
// map carved from it holds a reference, so a part of the document moved out of its tree keeps
// the blocks alive; the last reference frees them. Like the values, one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace OZM {

class Arena {
 public:
  // Null when memory runs out. `expected` sizes the first block (the document's length).
  static Arena* Create(size_t expected);

  void retain() { ++mRefs; }
  void release() {
    if (--mRefs == 0) Destroy(this);
  }

  // Null when memory runs out.
  void* allocate(size_t bytes, size_t alignment) {
    uintptr_t at = (reinterpret_cast<uintptr_t>(mNext) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    if (at + bytes > reinterpret_cast<uintptr_t>(mLimit)) return grow(bytes, alignment);
    mNext = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }
  // True when text lies in one of the blocks.
  bool owns(const void* text) const;
  // While a text is read into the arena: its bounds and the reading position, so that a block
  // added late is sized by what the rest of the text is likely to take. Null cursor: no more.
  void follow(const char* const* cursor, const char* begin, const char* end) {
    mCursor = cursor;
    mTextBegin = begin;
    mTextEnd = end;
  }

 private:
  struct Block;
  Arena() = default;
  static void Destroy(Arena* arena);
  // The first block, in the same piece of memory right after the arena.
  Block* firstBlock();
  void* grow(size_t bytes, size_t alignment);

  size_t mRefs = 1;
  Block* mBlocks = nullptr;
  char* mNext = nullptr;
  char* mLimit = nullptr;
  size_t mNextSize = 0;
  size_t mTaken = 0;  // bytes of all blocks
  const char* const* mCursor = nullptr;
  const char* mTextBegin = nullptr;
  const char* mTextEnd = nullptr;
};

}  // namespace OZM
