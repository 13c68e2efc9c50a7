// An allocator that measures what the decoder commits, not only what it asks for: every block is
// a mapping of its own, so the pages the decoder never touched are never resident.
#pragma once

#include <cstddef>
#include <map>

#include <velvik/VideoCodec.h>

namespace vktest {

class CommitAllocator : public IAllocator {
 public:
  CommitAllocator();
  ~CommitAllocator();
  long Allocations() const { return mCount; }
  size_t Live() const { return mLive.size(); }
  size_t LiveBytes() const;
  // Bytes of the live blocks' pages that have been read or written.
  size_t TouchedBytes() const;

 private:
  static void* New(IAllocator* self, unsigned long size);
  static void* ZeroNew(IAllocator* self, unsigned long size);
  static void Delete(IAllocator* self, void* block);

  IAllocatorFunctions mFunctions;
  std::map<void*, size_t> mLive;
  long mCount = 0;
};

}  // namespace vktest
