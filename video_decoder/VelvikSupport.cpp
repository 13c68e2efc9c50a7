// Aligned blocks for planes and decode tables.
#include "VelvikSupport.h"

#include <cstring>

#include "Allocator.h"

namespace {
const uintptr_t kAlign = 32;
}

void* CVelvikSupport::VKAllocPtr(uint64_t size) {
  // Room for the back pointer and the alignment step.
  uint64_t total = size + sizeof(void*) + kAlign - 1;
  // Both checks are needed, since a size just under UINT32_MAX passes the first but overflows 32
  // bits once the overhead is added.
  if (size > UINT32_MAX || total > UINT32_MAX) return nullptr;
  auto* block = static_cast<unsigned char*>(IAllocator_MallocLarge(mpAllocator, total));
  if (block == nullptr) return nullptr;
  // Starting a pointer past the block leaves room for the back pointer. With 8-byte pointers and
  // the block at 0x1008, first is 0x1010, aligned is 0x1020 and the back pointer sits at 0x1018.
  uintptr_t first = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
  auto* aligned = reinterpret_cast<unsigned char*>((first + kAlign - 1) & ~(kAlign - 1));
  memcpy(aligned - sizeof(void*), &block, sizeof(void*));
  return aligned;
}

void* CVelvikSupport::VKAllocPtrSet(uint64_t size, unsigned char value) {
  void* p = VKAllocPtr(size);
  if (p != nullptr) memset(p, value, size);
  return p;
}

void CVelvikSupport::VKFreePtr(void* pointer) {
  if (pointer == nullptr) return;
  void* block;
  memcpy(&block, static_cast<unsigned char*>(pointer) - sizeof(void*), sizeof(void*));
  IAllocator_Free(block);
}

void* CVelvikSupport::VKAllocPtrAligned(uint64_t size, uint32_t alignment) {
  if (alignment == 0 || alignment % 4 != 0) return nullptr;
  auto* base = static_cast<unsigned char*>(VKAllocPtr(size + alignment));
  if (base == nullptr) return nullptr;
  // The base is 32-aligned. For alignment 64 and a base at 32 mod 64, the offset is 64 - 4 - 32 =
  // 28, and base + 32 is 64-aligned; for alignment 4 the offset is 0.
  uint32_t offset = alignment - 4 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base) % alignment);
  memcpy(base + offset, &offset, sizeof(offset));
  return base + offset + 4;
}

void CVelvikSupport::VKFreePtrAligned(void* pointer) {
  if (pointer == nullptr) return;
  uint32_t offset;
  memcpy(&offset, static_cast<unsigned char*>(pointer) - 4, sizeof(offset));
  // Walks back over the stored offset to the VKAllocPtr block, whose own back pointer then frees
  // the host block.
  VKFreePtr(static_cast<unsigned char*>(pointer) - 4 - offset);
}
