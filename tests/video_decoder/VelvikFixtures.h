// Test helpers that need only the decompressor's public contract, shared by the decoder's own
// tests and by the tests that load it as a library: a counting allocator that can fail the n-th
// allocation, and readers of the ffmpeg fixtures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <velvik/VideoCodec.h>

namespace vktest {

// Hands out blocks from malloc (those of New filled with 0xA5), records them, fails the n-th
// allocation when asked (1-based), and checks that every Delete names a block it handed out.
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

// The player's frame request over its own copy of the data, its size and decoded-byte words
// wired up (the decoded byte starts at 7 so that a clearing shows).
struct Request {
  std::vector<unsigned char> data;
  uint32_t width = 0, height = 0;
  uint8_t decoded = 7;
  IVideoDecompressDataStruct r{};
  explicit Request(std::vector<unsigned char> bytes, bool noTag = false) : data(std::move(bytes)) {
    r.mpData = data.data();
    r.mDataSize = static_cast<uint32_t>(data.size());
    r.mNoTagByte = noTag;
    r.mpWidth = &width;
    r.mpHeight = &height;
    r.mpDecodedByte = &decoded;
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
};

// Video tag bodies of an FLV file, in order.
std::vector<std::vector<unsigned char>> ReadFlvVideoTags(const std::string& path);
std::string FixturePath(const std::string& name);
std::vector<unsigned char> ReadGzip(const std::string& path);
std::vector<unsigned char> ReadFile(const std::string& path);

}  // namespace vktest
