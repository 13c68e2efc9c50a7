// Test helpers that need only the decompressor's public contract, shared by the decoder's own
// tests and by the tests that load it as a library: a counting allocator that can fail the n-th
// allocation, and readers of the ffmpeg fixtures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "velvik/VideoCodec.h"

namespace vktest {

// Hands out blocks from malloc, records them, fails the n-th allocation when asked (1-based),
// and checks that every Delete names a block it handed out.
class CountingAllocator : public IAllocator {
 public:
  CountingAllocator();
  ~CountingAllocator();
  void FailAt(long n) { mFailAt = n; }
  long Allocations() const { return mCount; }
  size_t Live() const { return mLive.size(); }
  size_t LiveBytes() const;
  long BadDeletes() const { return mBadDeletes; }
  bool Owns(const void* block) const { return mLive.count(block) != 0; }

 private:
  static void* New(IAllocator* self, unsigned long size);
  static void* ZeroNew(IAllocator* self, unsigned long size);
  static void Delete(IAllocator* self, void* block);
  void* Take(unsigned long size, bool zero);

  IAllocatorFunctions mFunctions;
  std::map<const void*, unsigned long> mLive;
  long mCount = 0;
  long mFailAt = 0;
  long mBadDeletes = 0;
};

// Video tag bodies of an FLV file, in order.
std::vector<std::vector<unsigned char>> ReadFlvVideoTags(const std::string& path);
std::string FixturePath(const std::string& name);
std::vector<unsigned char> ReadGzip(const std::string& path);
std::vector<unsigned char> ReadFile(const std::string& path);

}  // namespace vktest
