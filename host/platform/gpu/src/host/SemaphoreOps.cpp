// Graphics core seam, host side: semaphore operations are real here; a race detector, when the
// build carries one, is told that taking a semaphore acquires and giving releases.
#include <errno.h>
#include <sys/ipc.h>
#include <unistd.h>

#include "pxgpu/GpuOs.h"

extern "C" void __tsan_acquire(void* address) __attribute__((weak));
extern "C" void __tsan_release(void* address) __attribute__((weak));

namespace pxgpu {

int SemOp(int id, struct sembuf* op, const void* sync) {
  void* address = const_cast<void*>(sync);
  if (op->sem_op > 0 && __tsan_release != nullptr && address != nullptr) __tsan_release(address);
  int r;
  do r = ::semop(id, op, 1);
  while (r != 0 && errno == EINTR);
  if (r == 0 && op->sem_op < 0 && __tsan_acquire != nullptr && address != nullptr) __tsan_acquire(address);
  return r;
}

int Usleep(unsigned microseconds) { return ::usleep(microseconds); }

}  // namespace pxgpu
