// A document's blocks: the first sized by the document, each next one twice the last. Few large
// blocks rather than many small ones: the C library learns from a freed large block to serve
// the next document's from its heap, where small blocks freed together would shrink the heap
// and have every page of the next document faulted in anew.
#include "json/JsonArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace OZM {

struct Arena::Block {
  Block* next;
  size_t size;
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

Arena::Block* Arena::firstBlock() { return reinterpret_cast<Block*>(this + 1); }

namespace {
const size_t kSmallest = 1024;
// Below the C library's ceiling for serving a block from its heap once one of that size was
// freed (32 MiB): larger blocks are mapped and faulted in anew for every document. Close to it,
// as the heap is handed back to the system when twice the largest block freed lies free at its
// top: a document of twice this size is freed without faulting its pages in anew next time.
const size_t kLargest = size_t(31) << 20;
// Texts up to this size are small documents: their first block holds all of the document.
const size_t kSmallDocument = 4 * 1024;
}  // namespace

Arena* Arena::Create(size_t expected) {
  // A parsed document takes a few times its text. A small one, with its many small containers,
  // takes up to five times: its first block holds it whole, and for the smallest (a few hundred
  // bytes of text) stays within the C library's per-thread cache of small blocks. A larger one
  // starts at one and a half times; one that needs more than two of the largest blocks starts
  // with the largest: the C library keeps free a heap top of up to twice the largest block ever
  // freed, so the whole document is then freed into the heap without it being handed back to
  // the system.
  size_t first = expected <= kSmallDocument ? expected * 5 + 128 : expected + expected / 2;
  if (first > kLargest / 2) first = kLargest;
  // The first block follows the arena in one piece of memory.
  void* room = malloc(sizeof(Arena) + sizeof(Block) + first);
  if (room == nullptr) return nullptr;
  Arena* arena = new (room) Arena;
  Block* block = arena->firstBlock();
  block->next = nullptr;
  block->size = first;
  arena->mBlocks = block;
  arena->mNext = block->bytes();
  arena->mLimit = block->bytes() + first;
  arena->mTaken = first;
  arena->mNextSize = std::min(first * 2, kLargest);
  return arena;
}

void Arena::Destroy(Arena* arena) {
  for (Block* block = arena->mBlocks; block != nullptr;) {
    Block* next = block->next;
    if (block != arena->firstBlock()) free(block);
    block = next;
  }
  arena->~Arena();
  free(arena);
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
  size = std::max(size, bytes + alignment);
  Block* block = static_cast<Block*>(malloc(sizeof(Block) + size));
  if (block == nullptr) return nullptr;
  block->size = size;
  mTaken += size;
  if (size > mNextSize && mBlocks != nullptr) {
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
  return allocate(bytes, alignment);
}

bool Arena::owns(const void* text) const {
  const char* p = static_cast<const char*>(text);
  for (Block* block = mBlocks; block != nullptr; block = block->next) {
    if (p >= block->bytes() && p < block->bytes() + block->size) return true;
  }
  return false;
}

}  // namespace OZM
