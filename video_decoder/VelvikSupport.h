// The picture decoder's memory helper: 32-byte aligned blocks from the host's allocator, and the
// decode tables it owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include <velvik/VideoCodec.h>

class CVelvikSupport {
 public:
  explicit CVelvikSupport(IAllocator* allocator) : mpAllocator(allocator) {}

  // A 32-byte aligned block of size bytes, or null. The block's own address sits in the
  // pointer-sized word just before the returned one. Sizes are 64-bit; what would not fit in a
  // 32-bit size is refused.
  void* VKAllocPtr(uint64_t size);
  void* VKAllocPtrSet(uint64_t size, unsigned char value);
  void VKFreePtr(void* pointer);
  // alignment: a multiple of 4; the 32-bit offset back to the VKAllocPtr block sits before it.
  void* VKAllocPtrAligned(uint64_t size, uint32_t alignment);
  void VKFreePtrAligned(void* pointer);

  IAllocator* Allocator() const { return mpAllocator; }

  // MCBPC for intra and inter pictures, CBPY, MVD, TCOEF.
  void* mpDecodeTables[5] = {};

 private:
  IAllocator* mpAllocator;
};

enum { kTableMcbpcIntra, kTableMcbpcInter, kTableCbpy, kTableMvd, kTableTcoef };
