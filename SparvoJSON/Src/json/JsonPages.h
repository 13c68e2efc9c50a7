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
// one fits (at most half as large again), else a fresh one. Null when memory runs out.
void* TakePages(size_t& bytes);
// The piece of `bytes` at `piece`, whose first `used` bytes matter, grown to at least `wanted`,
// which becomes its size; possibly moved. Null (the old piece left as it was) when memory runs
// out.
void* GrowPages(void* piece, size_t bytes, size_t used, size_t& wanted);
// A mapping of `bytes` at `piece` made `wanted` bytes long, its content kept; possibly moved.
// Null (the old mapping left as it was) when memory runs out.
void* RemapPages(void* piece, size_t bytes, size_t wanted);
// The piece goes back to this thread's pieces (32 MiB of them at most), or to the system when
// they are many or large.
void GivePages(void* piece, size_t bytes);
// The piece of `bytes` at `piece` cut to whole pages holding its first `used` bytes; returns
// its new size.
size_t TrimPages(void* piece, size_t bytes, size_t used);
// A parse begins on this thread: the pieces kept so far make room first for those it gives back.
void BeginParse();

}  // namespace OZM
