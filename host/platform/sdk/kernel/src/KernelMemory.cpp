// Kernel service stand-in: memory blocks, with failures a test can ask for.
#include <atomic>
#include <cstdlib>

#include "Plovix/Tessel/Host/KernelControl.h"
#include "Plovix/Tessel/KernelMPI.h"

namespace Plovix {
namespace Tessel {

namespace {
std::atomic<int> gFailMallocs{0};
}

void* CKernelMPI::Malloc(unsigned long size) const {
  int pending = gFailMallocs.load();
  while (pending > 0)
    if (gFailMallocs.compare_exchange_weak(pending, pending - 1)) return nullptr;
  return malloc(size);
}

void CKernelMPI::Free(void* block) const { free(block); }

namespace Host {
void FailMallocs(int count) { gFailMallocs = count; }
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
