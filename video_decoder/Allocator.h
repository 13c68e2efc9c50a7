// Blocks taken from the host's allocator, each carrying the allocator that made it in a header in
// front of the address handed out, so a block always goes back where it came from.
#pragma once

#include <cstddef>
#include <cstdint>

#include <velvik/VideoCodec.h>

// On the host the header is 16 bytes (the allocator pointer, padded) so blocks stay 16-byte
// aligned; sizes are computed in 64 bits and a block whose size does not fit in 32 bits is refused.
const size_t kBlockHeaderSize = 16;

void* IAllocator_Malloc(IAllocator* allocator, unsigned int size);
void* IAllocator_MallocLarge(IAllocator* allocator, uint64_t size);  // same, for computed sizes
void IAllocator_Free(void* block);

// Allocation operators of the component and instance objects: zero-filled blocks.
class CFBase {
 public:
  static void* operator new(size_t size, IAllocator* allocator) noexcept;
  static void* operator new[](size_t size, IAllocator* allocator) noexcept;
  static void operator delete(void* block);
  static void operator delete[](void* block);
  static void operator delete(void*, IAllocator*) {}
  static void operator delete[](void*, IAllocator*) {}
};
