// The counting operator new of a test program: include from exactly one of its sources.
#pragma once
#include "CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local size_t tBytes = 0;
thread_local long tLeft = -1;  // allocations still granted; -1: no limit
thread_local long tRefused = 0;
thread_local bool tOnce = false;  // only the one allocation at tLeft == 0 fails
std::atomic<long> gLiveBlocks{0};
}  // namespace

namespace alloctest {

size_t ThreadBytes() { return tBytes; }

void FailFrom(long n) {
  tRefused = 0;
  tOnce = false;
  tLeft = n;
}

void FailAt(long n) {
  FailFrom(n);
  tOnce = true;
}

long Lift() {
  tLeft = -1;
  return tRefused;
}

long LiveBlocks() { return gLiveBlocks.load(); }

}  // namespace alloctest

void* operator new(std::size_t size) {
  if (tLeft == 0) {
    ++tRefused;
    if (tOnce) tLeft = -1;
    throw std::bad_alloc();
  }
  if (tLeft > 0) --tLeft;
  tBytes += size;
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

namespace {
void Release(void* block) {
  if (block == nullptr) return;
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}
}  // namespace

// Every other form goes through the one above, so that each block is freed as it was taken
// (sanitizer runtimes bring forms of their own).
void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) { return nullptr; }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }

void operator delete(void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
