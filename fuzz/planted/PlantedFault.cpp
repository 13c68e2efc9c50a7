// One planted fault a fuzz run must stop on: the first byte of the input sets it off. The
// values pass through volatiles so that the compiler cannot fold or drop the faulty operation.
#include <climits>
#include <cstddef>
#include <cstdint>

namespace {
volatile int gSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] != '!') return 0;
#if defined(PLANTED_SIGNED_OVERFLOW)
  volatile int big = INT_MAX;
  gSink = big + 1;
#elif defined(PLANTED_HEAP_OVERFLOW)
  char* block = new char[8]();
  volatile int at = 8;
  gSink = block[at];
  delete[] block;
#elif defined(PLANTED_LEAK)
  char* volatile block = new char[64];
  block = nullptr;
  gSink = block == nullptr;  // read back: the only pointer to the block is gone
#endif
  return 0;
}
