// Test support: the process's address space bounded at what it maps now and `extra` bytes
// more, so that a step taking more than that fails as memory run out. For a child process:
// the limit cannot be raised again. The sanitizers' own mappings pass any such limit.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace pxtest {

// False when the limit could not be set.
inline bool LimitAddressSpace(size_t extra) {
  long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return false;
  const bool read = std::fscanf(statm, "%ld", &pages) == 1;
  std::fclose(statm);
  if (!read) return false;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = size_t(pages) * size_t(sysconf(_SC_PAGESIZE)) + extra;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace pxtest
