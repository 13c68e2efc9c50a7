// A fault the ThreadSanitizer tree must stop: two threads write one int with nothing ordering
// them. The report does not depend on how the threads interleave.
#include <gtest/gtest.h>

#include <thread>

TEST(PlantedThreadSanitizer, TwoThreadsWriteOneInt) {
  int shared = 0;
  std::thread first([&shared] { shared = 1; });
  std::thread second([&shared] { shared = 2; });
  first.join();
  second.join();
  EXPECT_NE(0, shared);
}
