// Large pieces of a parse's memory, mapped from the system rather than taken from the C
// library (internal to the library). A large block freed to the C library teaches it to keep
// that much free in every thread's heap from then on; a mapped piece is kept by the thread
// that gave it back, for its next parse, and unmapped when the thread ends.
#pragma once
#include <cstddef>

namespace OZM {

// Pieces from this size on are mapped: the C library's own default for mapping a block.
const size_t kMapFrom = size_t(128) << 10;

// A piece of at least `bytes`, which becomes the piece's size: one this thread gave back when
// one is large enough, else a fresh one. Null when memory runs out.
void* TakePages(size_t& bytes);
// The piece of `bytes` at `piece`, whose first `used` bytes matter, grown to at least `wanted`,
// which becomes its size; possibly moved. Null (the old piece left as it was) when memory runs
// out.
void* GrowPages(void* piece, size_t bytes, size_t used, size_t& wanted);
// The piece goes back to this thread's pieces, or to the system when they are many or large.
void GivePages(void* piece, size_t bytes);

}  // namespace OZM
