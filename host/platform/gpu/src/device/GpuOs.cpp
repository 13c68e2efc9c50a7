// Graphics core seam, device side: the system calls themselves.
#include "pxgpu/GpuOs.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pxgpu {

int Open(const char* path, int flags) { return ::open(path, flags); }
int Close(int fd) { return ::close(fd); }
int Ioctl(int fd, unsigned long request, uintptr_t arg) { return ::ioctl(fd, request, arg); }

// The physical address becomes the file offset into the memory device. MAP_FAILED is turned into
// null, so callers test for null on both the device and the host.
void* Mmap(size_t length, int prot, int flags, int fd, uint32_t physical) {
  void* p = ::mmap(nullptr, length, prot, flags, fd, static_cast<off_t>(physical));
  return p == MAP_FAILED ? nullptr : p;
}

int Munmap(void* address, size_t length) { return ::munmap(address, length); }
int Usleep(unsigned microseconds) { return ::usleep(microseconds); }

// `sync` is unused here. The call is retried on EINTR so that a signal does not show up as a
// failed take or give.
int SemOp(int id, struct sembuf* op, const void*) {
  int r;
  do r = ::semop(id, op, 1);
  while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace pxgpu
