// Faults the AddressSanitizer and UBSan tree must stop. The values pass through volatiles so
// that the compiler cannot fold or drop the faulty operation.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {
volatile int gSink;
}

TEST(PlantedAddressSanitizer, ReadsPastTheEndOfAHeapBlock) {
  char* block = new char[8];
  std::memset(block, 0, 8);
  volatile int at = 8;
  gSink = block[at];
  delete[] block;
}

TEST(PlantedUndefinedBehavior, OverflowsASignedAddition) {
  volatile int big = INT_MAX;
  gSink = big + 1;
}

TEST(PlantedUndefinedBehavior, ShiftsPastTheWidth) {
  volatile int by = 40;
  gSink = 1 << by;
}

TEST(PlantedUndefinedBehavior, LoadsAMisalignedInt) {
  alignas(8) unsigned char bytes[16] = {};
  volatile int offset = 1;
  gSink = *reinterpret_cast<const int*>(bytes + offset);
}

// The leak is reported when the process ends, after the skip was printed.
TEST(PlantedLeakSanitizer, LeaksABlockThenSkips) {
  char* volatile block = new char[64];
  block = nullptr;
  GTEST_SKIP() << "skipped after a leak";
}
