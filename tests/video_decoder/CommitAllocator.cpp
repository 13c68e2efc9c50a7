// Blocks as private anonymous mappings, their resident pages counted with mincore.
#include "CommitAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace vktest {

namespace {
size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
// Sizes are rounded up to whole pages; with 4096-byte pages, 5000 bytes take 2 pages.
size_t Pages(size_t bytes) { return (bytes + PageSize() - 1) / PageSize(); }
}  // namespace

CommitAllocator::CommitAllocator() {
  // The callbacks are static and get the allocator back from self. They can do that only because
  // the base's table pointer is set to this object's own table.
  mFunctions = {&New, &ZeroNew, &Delete};
  mpFunctions = &mFunctions;
}

CommitAllocator::~CommitAllocator() {
  // Any block the decoder never returned is unmapped here.
  for (auto& block : mLive) munmap(block.first, Pages(block.second) * PageSize());
}

size_t CommitAllocator::LiveBytes() const {
  size_t total = 0;
  for (auto& block : mLive) total += block.second;
  return total;
}

size_t CommitAllocator::TouchedBytes() const {
  size_t pages = 0;
  std::vector<unsigned char> resident;
  for (auto& block : mLive) {
    resident.assign(Pages(block.second), 0);
    // If mincore fails, that block is left out of the count rather than failing the measurement.
    if (mincore(block.first, block.second, resident.data()) != 0) continue;
    // Only the low bit of each byte reports residency, so the other bits are masked off.
    for (unsigned char r : resident) pages += r & 1;
  }
  return pages * PageSize();
}

void* CommitAllocator::New(IAllocator* self, unsigned long size) {
  auto* a = static_cast<CommitAllocator*>(self);
  ++a->mCount;
  // A zero-byte request is given 1 byte, so mmap gets a nonzero length and every block has its own
  // address.
  const size_t bytes = size ? size : 1;
  void* block = mmap(nullptr, Pages(bytes) * PageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  // One small write must not make a whole huge page resident.
  madvise(block, Pages(bytes) * PageSize(), MADV_NOHUGEPAGE);
  a->mLive[block] = bytes;
  return block;
}

// Fresh mappings read as zero.
void* CommitAllocator::ZeroNew(IAllocator* self, unsigned long size) { return New(self, size); }

void CommitAllocator::Delete(IAllocator* self, void* block) {
  auto* a = static_cast<CommitAllocator*>(self);
  auto it = a->mLive.find(block);
  // Pointers this allocator did not hand out, null included, are ignored.
  if (it == a->mLive.end()) return;
  munmap(block, Pages(it->second) * PageSize());
  a->mLive.erase(it);
}

}  // namespace vktest
