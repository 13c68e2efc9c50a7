// Graphics core seam: every OS call of the graphics driver (device nodes, device memory
// mapping, System V semaphores, the poll sleep). On the device these are the system calls;
// on the host the device nodes are simulated and nothing real is ever opened.
#pragma once
#include <sys/sem.h>

#include <cstddef>
#include <cstdint>

#include "pxgpu/Export.h"

namespace pxgpu {

// open(2)/close(2) of a device node ("/dev/vmem", "/dev/mem", "/dev/ogl_tg4").
PXGPU_API int Open(const char* path, int flags);
PXGPU_API int Close(int fd);
// ioctl(2); `arg` is passed as the argument value (a pointer or a plain number).
PXGPU_API int Ioctl(int fd, unsigned long request, uintptr_t arg);
// mmap(2) of a physical range through the memory device, and its munmap(2).
PXGPU_API void* Mmap(size_t length, int prot, int flags, int fd, uint32_t physical);
PXGPU_API int Munmap(void* address, size_t length);
PXGPU_API int Usleep(unsigned microseconds);

// A private System V set of one semaphore set to `initial`; the set id or -1.
PXGPU_API int SemCreate(int initial);
PXGPU_API int SemRemove(int id);
// One semop(2) with `op`. `sync` names the semaphore for race detectors: a taking operation
// acquires it, a giving one releases it, so hand-offs through the semaphore are ordered.
PXGPU_API int SemOp(int id, struct sembuf* op, const void* sync);

}  // namespace pxgpu
