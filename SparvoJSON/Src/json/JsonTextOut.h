// Text written at a cursor, for the writers (internal to the library). Writing a piece costs a
// bounds check and a copy. The text goes into blocks that never move: the first lies inside
// the object, the next ones come from the heap, each twice the last up to a limit. So a
// growing text is neither copied nor cleared on the way, and large blocks are not fresh pages
// every time; take() joins the blocks into one string of the exact length.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OZM {

class TextOut {
 public:
  TextOut() : mAt(mInline), mLimit(mInline + sizeof(mInline)), mStart(mInline), mDone(0) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Room for `count` more bytes at the cursor; write them, then advance() to the end of what
  // was written.
  char* room(size_t count) {
    if (static_cast<size_t>(mLimit - mAt) < count) nextBlock(count);
    return mAt;
  }
  void advance(char* end) { mAt = end; }

  void put(char c) { *room(1) = c, ++mAt; }
  void put(const char* text, size_t count) {
    if (static_cast<size_t>(mLimit - mAt) < count) {
      putSplit(text, count);
      return;
    }
    memcpy(mAt, text, count);
    mAt += count;
  }
  template <size_t N>
  void put(const char (&literal)[N]) {
    put(literal, N - 1);
  }

  bool empty() const { return size() == 0; }
  size_t size() const { return mDone + static_cast<size_t>(mAt - mStart); }
  // The last byte written; the text must not be empty.
  char back() const {
    if (mAt != mStart) return mAt[-1];
    for (auto block = mBlocks.rbegin(); block != mBlocks.rend(); ++block) {
      if (block->used != 0) return block->start[block->used - 1];
    }
    return '\0';
  }
  // Drops what was written after the first `count` bytes.
  void truncate(size_t count) {  // px-os-ok: a text buffer, not a file
    if (count >= size()) return;
    while (count < mDone) {
      Block& last = mBlocks.back();
      mHeap = std::move(last.heap);
      mStart = last.start;
      mLimit = last.start + last.capacity;
      mDone -= last.used;
      mBlocks.pop_back();
    }
    mAt = mStart + (count - mDone);
  }

  // The text written, in one string; the writer starts over empty.
  std::string take() {
    std::string text;
    if (mBlocks.empty()) {
      text.assign(mStart, static_cast<size_t>(mAt - mStart));
    } else {
      text.reserve(size());
      for (const Block& block : mBlocks) text.append(block.start, block.used);
      text.append(mStart, static_cast<size_t>(mAt - mStart));
    }
    mBlocks.clear();
    mHeap.reset();
    mStart = mAt = mInline;
    mLimit = mInline + sizeof(mInline);
    mDone = 0;
    return text;
  }

 private:
  // Blocks up to this size come back from the allocator's free lists, warm, on the next
  // write; a larger one would be mapped afresh each time.
  static const size_t kLargestBlock = size_t(1) << 20;

  struct Block {
    std::unique_ptr<char[]> heap;  // null for the block inside the object
    char* start;
    size_t used;
    size_t capacity;
  };

  void nextBlock(size_t count) {
    size_t capacity = static_cast<size_t>(mLimit - mStart);
    size_t used = static_cast<size_t>(mAt - mStart);
    if (used != 0 || mHeap == nullptr) {
      mBlocks.push_back(Block{std::move(mHeap), mStart, used, capacity});
      mDone += used;
    }
    size_t size = capacity * 2 < kLargestBlock ? capacity * 2 : kLargestBlock;
    if (size < count) size = count;
    mHeap.reset(new char[size]);
    mStart = mAt = mHeap.get();
    mLimit = mStart + size;
  }

  void putSplit(const char* text, size_t count) {
    size_t fits = static_cast<size_t>(mLimit - mAt);
    memcpy(mAt, text, fits);
    mAt += fits;
    text += fits;
    count -= fits;
    nextBlock(count);
    memcpy(mAt, text, count);
    mAt += count;
  }

  // No two of the cursor's words lie side by side: the compiler would read a pair with one
  // sixteen-byte load right after one of them was stored, which the processor cannot serve
  // from the pending store and stalls on.
  char* mAt;
  std::vector<Block> mBlocks;  // the full blocks before the current one
  char* mLimit;
  std::unique_ptr<char[]> mHeap;  // the current block when it is not mInline
  char* mStart;
  char mInline[4096];
  size_t mDone;  // bytes in mBlocks
};

}  // namespace OZM
