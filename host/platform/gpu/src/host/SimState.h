// Host only: the shared state of the simulated device memory and graphics core. One lock
// guards it all: the driver's monitor thread polls while the API thread submits.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pxgpu/host/GpuSimControl.h"

namespace pxgpu {
namespace sim {

enum class Node { None, VMem, Mem, Core };

// A block's bytes are pages of their own, mapped at the request and unmapped at the release:
// zero until written, like fresh device memory, and never taken from or given back to the C
// library's heap, whose state (thresholds, trimming) would otherwise decide what a block costs.
// Under AddressSanitizer they come from its allocator, which reports an access past the end.
struct Unmap {
  size_t size = 0;
  void operator()(uint8_t* p) const;
};
using BlockBytes = std::unique_ptr<uint8_t[], Unmap>;
BlockBytes MapBlock(uint32_t size);

struct Block {
  uint32_t handle = 0;
  uint32_t size = 0;
  BlockBytes bytes;
};

struct State {
  std::mutex lock;
  std::condition_variable changed;
  std::map<int, Node> descriptors;
  int nextDescriptor = 0x4000;

  std::map<uint32_t, Block> blocks;  // by physical address
  uint32_t nextHandle = 1;
  MemoryStats stats;
  uint32_t refuseCountdown = 0;
  uint64_t byteCap = 0;
  bool failNextMmap = false;
  std::map<void*, uint32_t> mappings;  // host pointer -> physical address

  uint32_t registers[0x1000 / 4] = {};
  std::vector<Submission> submissions;
  std::deque<int> answers;
  bool held = false;
  uint32_t released = 0;   // completions the test allowed while held
  uint32_t completed = 0;  // completions reported to polls
};

State& Get();
// The block holding [physical, physical + length), or null. Caller holds the lock.
Block* FindBlock(State& s, uint32_t physical, uint32_t length, uint32_t* offset);

int VMemIoctl(State& s, unsigned long request, uintptr_t arg);
int CoreIoctl(State& s, unsigned long request, uintptr_t arg);

}  // namespace sim
}  // namespace pxgpu
