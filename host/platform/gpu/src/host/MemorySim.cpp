// Host only: simulated physically contiguous memory behind "/dev/vmem". Blocks live in a
// 32-bit physical space backed by host memory; every record is checked against the device's
// wire format and a release must match an earlier allocation exactly.
#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "SimState.h"

#if defined(__SANITIZE_ADDRESS__)
#define PX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PX_ADDRESS_SANITIZER
#define PX_ADDRESS_SANITIZER 0
#endif

namespace pxgpu {
namespace sim {

namespace {
constexpr unsigned long kAllocate = 0x6E7804;
constexpr unsigned long kRelease = 0x6E7805;
constexpr uint32_t kPhysicalEnd = 0xF0000000;
constexpr uint32_t kPage = 4096;

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool ConstantsValid(const uint8_t* r) {
  return Get32(r + 4) == 0 && Get16(r + 8) == 64 && Get16(r + 10) == 1 && Get32(r + 16) == 1;
}

// Lowest page-aligned gap of `size` bytes in the physical space, or 0.
uint32_t FindGap(State& s, uint32_t size) {
  uint64_t candidate = kPhysicalBase;
  for (auto& [physical, block] : s.blocks) {
    if (candidate + size <= physical) break;
    candidate = (uint64_t(physical) + block.size + kPage - 1) / kPage * kPage;
  }
  return candidate + size <= kPhysicalEnd ? uint32_t(candidate) : 0;
}

int Fail(State& s, int error) {
  ++s.stats.badRequests;
  errno = error;
  return -1;
}

int Allocate(State& s, uint8_t* r) {
  uint32_t size = Get32(r + 12);
  if (!ConstantsValid(r) || Get32(r) != 0 || Get32(r + 20) != 0 || size == 0) return Fail(s, EINVAL);
  bool refuse = s.refuseCountdown != 0 && --s.refuseCountdown == 0;
  if (s.byteCap != 0 && s.stats.liveBytes + size > s.byteCap) refuse = true;
  uint32_t physical = refuse ? 0 : FindGap(s, size);
  Block block;
  if (physical != 0) block.bytes = MapBlock(size);
  if (!block.bytes) {
    ++s.stats.refused;
    errno = ENOMEM;
    return -1;
  }
  block.handle = s.nextHandle++;
  block.size = size;
  Put32(r, block.handle);
  Put32(r + 20, physical);
  s.blocks.emplace(physical, std::move(block));
  ++s.stats.blocksAllocated;
  ++s.stats.liveBlocks;
  s.stats.liveBytes += size;
  s.stats.lastBlockSize = size;
  return 0;
}

int Release(State& s, const uint8_t* r) {
  auto it = s.blocks.find(Get32(r + 20));
  if (!ConstantsValid(r) || it == s.blocks.end() || it->second.handle != Get32(r) || it->second.size != Get32(r + 12))
    return Fail(s, EINVAL);
  const uint8_t* begin = it->second.bytes.get();
  for (auto& [pointer, physical] : s.mappings) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    if (p >= begin && p < begin + it->second.size) return Fail(s, EBUSY);  // still mapped
  }
  s.stats.liveBytes -= it->second.size;
  --s.stats.liveBlocks;
  ++s.stats.blocksFreed;
  s.blocks.erase(it);
  return 0;
}
}  // namespace

#if PX_ADDRESS_SANITIZER
// Under AddressSanitizer a block comes from the sanitizer's allocator instead, page-aligned and
// zeroed: the rest of a mapped page would let a write past the block's end pass unseen, where
// the allocator's red zone reports it (and a use after the release) as for any heap block.
void Unmap::operator()(uint8_t* p) const { std::free(p); }

BlockBytes MapBlock(uint32_t size) {
  void* p = nullptr;
  if (posix_memalign(&p, kPage, size) != 0) return BlockBytes(nullptr, Unmap{});
  memset(p, 0, size);
  return BlockBytes(static_cast<uint8_t*>(p), Unmap{size});
}
#else
void Unmap::operator()(uint8_t* p) const { ::munmap(p, size); }

BlockBytes MapBlock(uint32_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return BlockBytes(nullptr, Unmap{});
  return BlockBytes(static_cast<uint8_t*>(p), Unmap{size});
}
#endif

Block* FindBlock(State& s, uint32_t physical, uint32_t length, uint32_t* offset) {
  auto it = s.blocks.upper_bound(physical);
  if (it == s.blocks.begin()) return nullptr;
  --it;
  uint64_t start = physical - it->first;
  if (start + length > it->second.size) return nullptr;
  *offset = uint32_t(start);
  return &it->second;
}

int VMemIoctl(State& s, unsigned long request, uintptr_t arg) {
  uint8_t* record = reinterpret_cast<uint8_t*>(arg);
  if (record == nullptr) return Fail(s, EFAULT);
  if (request == kAllocate) return Allocate(s, record);
  if (request == kRelease) return Release(s, record);
  return Fail(s, ENOTTY);
}

void ResetRecords() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  MemoryStats fresh;
  fresh.liveBlocks = s.stats.liveBlocks;
  fresh.liveBytes = s.stats.liveBytes;
  s.stats = fresh;
  s.refuseCountdown = 0;
  s.byteCap = 0;
  s.failNextMmap = false;
  std::fill(std::begin(s.registers), std::end(s.registers), 0u);
  s.submissions.clear();
  s.answers.clear();
  s.held = false;
  s.released = 0;
  s.completed = 0;
  s.changed.notify_all();
}

MemoryStats GetMemoryStats() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.stats;
}

void RefuseAllocation(uint32_t nth) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  s.refuseCountdown = nth;
}

void SetByteCap(uint64_t cap) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  s.byteCap = cap;
}

void FailNextMmap() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  s.failNextMmap = true;
}

void* PhysToPtr(uint32_t physical, uint32_t length) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  uint32_t offset = 0;
  Block* block = FindBlock(s, physical, length, &offset);
  return block == nullptr ? nullptr : block->bytes.get() + offset;
}

State& Get() {
  static State* state = new State;  // never destroyed: the driver's finaliser may still call in
  return *state;
}

}  // namespace sim
}  // namespace pxgpu
