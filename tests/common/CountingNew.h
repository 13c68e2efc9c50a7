// A test program's operator new (CountingNewDefinition.h) counts what each thread asks for
// and can be made to run out: the cost of a load in bytes, and a lack of memory staged.
#pragma once
#include <cstddef>

namespace alloctest {

// Bytes this thread has asked of operator new since it began.
size_t ThreadBytes();
// From the n-th next allocation of this thread on (0: the very next), each one throws
// std::bad_alloc until Lift().
void FailFrom(long n);
// Only the n-th next allocation of this thread throws std::bad_alloc; Lift() ends it too.
void FailAt(long n);
// Ends FailFrom or FailAt; returns how many allocations were refused since it.
long Lift();
// Blocks of operator new not yet deleted, all threads together.
long LiveBlocks();

}  // namespace alloctest
