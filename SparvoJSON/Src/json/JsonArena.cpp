// A document's blocks: the first sized by the document, each next one twice the last. Large
// blocks are mapped pages (JsonPages.h), so that a parse leaves nothing resident behind it once
// its thread ends.
#include "json/JsonArena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "json/JsonPages.h"

namespace OZM {

struct Arena::Block {
  Block* next;
  size_t size;
  size_t mapped;  // bytes mapped for the block and anything before it in its piece; 0: malloc'd
  size_t unused;  // keeps the bytes 16-byte aligned
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

Arena::Block* Arena::firstBlock() { return reinterpret_cast<Block*>(this + 1); }

namespace {
const size_t kSmallest = 1024;
// Address space is scarce on the device: blocks grow no larger than this.
const size_t kLargest = size_t(31) << 20;
// Texts up to this size are small documents: their first block holds all of the document.
const size_t kSmallDocument = 4 * 1024;
// A piece of memory of at least `bytes`; `mapped` is what was mapped for it, 0 when it came
// from malloc. A mapped piece is rounded up to whole pages, all usable.
void* Obtain(size_t& bytes, size_t& mapped) {
  mapped = 0;
  if (bytes < kMapFrom) return malloc(bytes);
  void* piece = TakePages(bytes);
  if (piece != nullptr) mapped = bytes;
  return piece;
}

void GiveBack(void* piece, size_t mapped) {
  if (mapped != 0) {
    GivePages(piece, mapped);
  } else {
    free(piece);
  }
}
}  // namespace

Arena* Arena::Create(size_t expected, Reader::Budget& budget) {
  // A parsed document takes a few times its text. A small one, with its many small containers,
  // takes up to five times: its first block holds it whole, and for the smallest (a few hundred
  // bytes of text) stays within the C library's per-thread cache of small blocks. A larger one
  // starts at one and a half times; one that needs more than two of the largest blocks starts
  // with the largest, as a mapped block costs only the pages it touches. Within the budget.
  size_t first = expected <= kSmallDocument ? expected * 5 + 128 : expected + expected / 2;
  if (first > kLargest / 2) first = kLargest;
  const size_t header = sizeof(Arena) + sizeof(Block);
  if (!budget.fits(header + kSmallest)) return nullptr;
  first = std::min(first, budget.left() - header);
  // The first block follows the arena in one piece of memory.
  size_t bytes = header + first;
  size_t mapped;
  void* room = Obtain(bytes, mapped);
  if (room == nullptr) return nullptr;
  budget.used += bytes;  // rounded up to pages perhaps
  first = bytes - header;
  Arena* arena = new (room) Arena;
  Block* block = arena->firstBlock();
  block->next = nullptr;
  block->size = first;
  block->mapped = mapped;
  arena->mBlocks = block;
  arena->mNext = block->bytes();
  arena->mLimit = block->bytes() + first;
  arena->mTaken = first;
  arena->mNextSize = std::min(first * 2, kLargest);
  arena->mBudget = &budget;
  return arena;
}

void Arena::Destroy(Arena* arena) {
  Block* first = arena->firstBlock();
  for (Block* block = arena->mBlocks; block != nullptr;) {
    Block* next = block->next;
    if (block != first) GiveBack(block, block->mapped);
    block = next;
  }
  size_t mapped = first->mapped;
  arena->~Arena();
  GiveBack(arena, mapped);
}

void* Arena::grow(size_t bytes, size_t alignment) {
  size_t size = mNextSize;
  if (mCursor != nullptr && mBlocks != nullptr && *mCursor > mTextBegin) {
    // The rest of the text takes about what the text so far took, byte for byte; a little more
    // than that, so that one more block is rarely needed. A doubled block would mostly stay
    // unused at the end of a document.
    double perByte = static_cast<double>(mTaken) / static_cast<double>(*mCursor - mTextBegin);
    double rest = perByte * static_cast<double>(mTextEnd - *mCursor) * 1.125;
    size = std::min(size, std::max(static_cast<size_t>(rest), kSmallest));
  }
  if (bytes > SIZE_MAX - sizeof(Block) - alignment) return nullptr;
  size = std::max(size, bytes + alignment);
  if (mBudget != nullptr) {
    if (!mBudget->fits(sizeof(Block) + bytes + alignment)) return nullptr;
    // Near the bound a block holds no more than is left.
    size = std::min(size, mBudget->left() - sizeof(Block));
  }
  bool ownBlock = size > mNextSize && mBlocks != nullptr;
  size_t pieceBytes = sizeof(Block) + size;
  size_t mapped;
  Block* block = static_cast<Block*>(Obtain(pieceBytes, mapped));
  if (block == nullptr) return nullptr;
  if (mBudget != nullptr) mBudget->used += pieceBytes;
  size = pieceBytes - sizeof(Block);
  block->size = size;
  block->mapped = mapped;
  mTaken += size;
  if (ownBlock) {
    // A request beyond the block size (a large container's order) gets a block of its own;
    // the current block keeps serving the small ones.
    block->next = mBlocks->next;
    mBlocks->next = block;
    uintptr_t at = (reinterpret_cast<uintptr_t>(block->bytes()) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    return reinterpret_cast<void*>(at);
  }
  block->next = mBlocks;
  mBlocks = block;
  mNext = block->bytes();
  mLimit = mNext + size;
  mNextSize = std::min(size * 2, kLargest);
  return take(bytes, alignment);
}

void* Arena::allocateShared(size_t bytes, size_t alignment) {
  std::lock_guard<std::mutex> hold(mLock);
  return take(bytes, alignment);
}

bool Arena::owns(const void* text) const {
  std::unique_lock<std::mutex> hold(mLock, std::defer_lock);
  if (mShared.load(std::memory_order_relaxed)) hold.lock();
  const char* p = static_cast<const char*>(text);
  for (Block* block = mBlocks; block != nullptr; block = block->next) {
    if (p >= block->bytes() && p < block->bytes() + block->size) return true;
  }
  return false;
}

}  // namespace OZM
