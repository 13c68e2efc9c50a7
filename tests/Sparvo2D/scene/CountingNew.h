// The test program's operator new counts what each thread asks for and can be made to run
// out, so that the cost of a load is measured in bytes and a lack of memory can be staged.
#pragma once
#include <cstddef>

namespace alloctest {

// Bytes this thread has asked of operator new since it began.
size_t ThreadBytes();
// From the n-th next allocation of this thread on (0: the very next), each one throws
// std::bad_alloc until Lift().
void FailFrom(long n);
// Ends FailFrom; returns how many allocations were refused since it.
long Lift();

}  // namespace alloctest
