// The malloc counter of a test program: include from exactly one of its sources. Under a
// sanitizer, whose runtime owns malloc, the counts come from its allocation hooks; otherwise
// the program's malloc stands in front of the C library's.
#pragma once
#include "CountingMalloc.h"

#include <cstddef>
#include <cstdlib>  // the C library's declarations first: the ones below define them

namespace {
thread_local size_t tMallocBytes = 0;
thread_local size_t tLargestMalloc = 0;

void MallocCountAsk(size_t size) {
  tMallocBytes += size;
  if (size > tLargestMalloc) tLargestMalloc = size;
}
}  // namespace

namespace alloctest {
size_t ThreadMallocBytes() { return tMallocBytes; }
size_t ThreadLargestMalloc() { return tLargestMalloc; }
}  // namespace alloctest

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Declared here: not every compiler's runtime ships the header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void MallocHookSeen(const volatile void*, size_t size) { MallocCountAsk(size); }
void FreeHookSeen(const volatile void*) {}
const int kMallocHooked = __sanitizer_install_malloc_and_free_hooks(MallocHookSeen, FreeHookSeen);
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  MallocCountAsk(size);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  MallocCountAsk(count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  MallocCountAsk(size);
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}
#endif
