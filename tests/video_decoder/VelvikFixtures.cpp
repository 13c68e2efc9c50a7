// Test helpers on the public contract alone: the counting allocator and the fixture readers.
#include "VelvikFixtures.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vktest {

// The function table lives inside the object and mpFunctions points at it, so the decoder reaches
// New, ZeroNew and Delete through the allocator it was handed.
CountingAllocator::CountingAllocator() {
  mFunctions = {&New, &ZeroNew, &Delete};
  mpFunctions = &mFunctions;
}

// Blocks the code under test never returned are freed here, so a leak shows in Live and LiveBytes
// without leaking from the test process.
CountingAllocator::~CountingAllocator() {
  for (auto& block : mLive) free(const_cast<void*>(block.first));
}

size_t CountingAllocator::LiveBytes() const {
  size_t total = 0;
  for (auto& block : mLive) total += block.second;
  return total;
}

// Every request counts, including refused ones, so FailAt(3) makes exactly the third New or
// ZeroNew answer nullptr without recording anything; a zero size still takes a one-byte block but
// records 0.
void* CountingAllocator::Take(unsigned long size, bool zero) {
  ++mCount;
  if (mFailAt != 0 && mCount == mFailAt) return nullptr;
  void* block = zero ? calloc(1, size ? size : 1) : malloc(size ? size : 1);
  if (block == nullptr) return nullptr;
  // Blocks that need not start zeroed do not: a read of bytes nobody set shows.
  if (!zero) memset(block, 0xA5, size);
  mLive[block] = size;
  return block;
}

void* CountingAllocator::New(IAllocator* self, unsigned long size) {
  return static_cast<CountingAllocator*>(self)->Take(size, false);
}

void* CountingAllocator::ZeroNew(IAllocator* self, unsigned long size) {
  return static_cast<CountingAllocator*>(self)->Take(size, true);
}

// A block not in mLive, such as nullptr, a second delete or a foreign pointer, only counts a bad
// delete and frees nothing.
void CountingAllocator::Delete(IAllocator* self, void* block) {
  auto* a = static_cast<CountingAllocator*>(self);
  auto it = a->mLive.find(block);
  if (it == a->mLive.end()) {
    ++a->mBadDeletes;
    return;
  }
  a->mLive.erase(it);
  free(block);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(f);
  return bytes;
}

namespace {
// Reads n bytes big-endian: bytes 00 00 00 09 give 9.
uint32_t Be(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
}  // namespace

// FLV layout: the header length sits at offset 5, then comes a 4-byte previous-tag size; each tag
// has an 11-byte header (type in the low 5 bits, 3-byte body size), its body, and another 4-byte
// size. A 9-byte header puts the first tag at 13. Only type 9 (video) bodies are kept, and a tag
// whose body runs past the file ends the scan.
std::vector<std::vector<unsigned char>> ReadFlvVideoTags(const std::string& path) {
  std::vector<std::vector<unsigned char>> tags;
  std::vector<unsigned char> file = ReadFile(path);
  // Short files and files without the FLV signature give no tags.
  if (file.size() < 9 || memcmp(file.data(), "FLV", 3) != 0) return tags;
  size_t pos = Be(&file[5], 4) + 4;  // header, then the first previous-tag-size
  while (pos + 11 <= file.size()) {
    int type = file[pos] & 0x1F;
    size_t size = Be(&file[pos + 1], 3);
    size_t body = pos + 11;
    if (body + size > file.size()) break;
    if (type == 9) tags.emplace_back(file.begin() + body, file.begin() + body + size);
    pos = body + size + 4;
  }
  return tags;
}

std::string FixturePath(const std::string& name) { return std::string(VELVIK_FIXTURE_DIR) + "/" + name; }

// Unopenable files give an empty vector; reading stops at the first read that returns no bytes.
std::vector<unsigned char> ReadGzip(const std::string& path) {
  std::vector<unsigned char> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  unsigned char buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  gzclose(f);
  return out;
}

}  // namespace vktest
