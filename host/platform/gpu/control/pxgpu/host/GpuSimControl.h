// Host only: the simulated device memory ("/dev/vmem", "/dev/mem") and the simulated graphics
// core ("/dev/ogl_tg4") behind the graphics seam, as tests script and read them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pxgpu/Export.h"

namespace pxgpu {
namespace sim {

// Physical addresses of simulated blocks start here.
constexpr uint32_t kPhysicalBase = 0x20000000;

struct MemoryStats {
  uint32_t blocksAllocated = 0;  // successful allocation requests
  uint32_t blocksFreed = 0;      // successful release requests
  uint32_t liveBlocks = 0;
  uint64_t liveBytes = 0;
  uint32_t refused = 0;      // allocations refused (injected failure or cap)
  uint32_t badRequests = 0;  // malformed records, unknown handles, bad mappings
  uint32_t maps = 0;
  uint32_t unmaps = 0;
  uint32_t lastBlockSize = 0;  // size of the last block handed out
};
PXGPU_API MemoryStats GetMemoryStats();
// Refuses the `nth` allocation request from now on (1 = the next one); 0 cancels.
PXGPU_API void RefuseAllocation(uint32_t nth);
// Refuses allocations that would make the live bytes exceed `cap` (0 = no cap).
PXGPU_API void SetByteCap(uint64_t cap);
PXGPU_API void FailNextMmap();
// The host bytes of [physical, physical + length) inside one live block, or null.
PXGPU_API void* PhysToPtr(uint32_t physical, uint32_t length);

// One submitted command buffer as the core parsed it.
struct Submission {
  uint32_t physical = 0;
  std::vector<uint32_t> words;                        // every word up to the trailer's end
  std::vector<std::pair<uint32_t, uint32_t>> writes;  // (register, value) in order
  bool wellFormed = false;                            // packets valid and trailer present
  int answer = 0;                                     // what the submit request returned
};
PXGPU_API std::vector<Submission> Submissions();
PXGPU_API size_t SubmissionCount();
// Waits until at least `count` buffers were submitted; false on timeout.
PXGPU_API bool WaitForSubmissions(size_t count, int timeoutMs);
// The core's register file (0x000 to 0xFFF) as the submitted packets left it.
PXGPU_API uint32_t Register(uint32_t address);
// The answer of the next submit request (queued; the default answer is 1).
PXGPU_API void AnswerNextSubmit(int answer);

// Completion: automatic (default) answers every poll "finished"; held answers "busy" until
// the test releases submissions one by one.
PXGPU_API void HoldCompletion(bool hold);
PXGPU_API void ReleaseCompletions(uint32_t count);
// Number of buffers whose completion a poll has reported.
PXGPU_API uint32_t CompletedCount();
PXGPU_API bool WaitForCompleted(uint32_t count, int timeoutMs);
// Device nodes currently open through the seam.
PXGPU_API int OpenDescriptorCount();

// Between tests: forgets the counts, the submissions, the register file and the queued
// answers, cancels injected failures, the cap and held completion. Live blocks stay, and so
// do their counts (liveBlocks, liveBytes).
PXGPU_API void ResetRecords();

}  // namespace sim
}  // namespace pxgpu
