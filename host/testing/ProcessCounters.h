// Test support: what the test process holds, counted (never timed): its open descriptors and
// the heap its allocations use. A process that runs for hours must keep both flat.
#pragma once
#include <malloc.h>
#include <cstddef>
#include <filesystem>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator statistics (their header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pxtest {

inline size_t OpenDescriptors() {
  size_t n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd"), end; it != end; ++it) ++n;
  return n;
}

// Bytes handed out by the allocator and not yet freed (the sanitizer's own under ASan or TSan).
inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace pxtest
