// A test program's malloc counter (CountingMallocDefinition.h) sees what each thread asks of
// the C heap, libraries' asks included (libpng, libjpeg): the cost of a load in bytes, not in
// time.
#pragma once
#include <cstddef>

namespace alloctest {

// Bytes this thread has asked of malloc, calloc and realloc since it began.
size_t ThreadMallocBytes();
// The largest single ask of this thread since it began.
size_t ThreadLargestMalloc();

}  // namespace alloctest
