// Graphics core seam: System V semaphore sets, the same on the device and on the host.
#include <sys/ipc.h>

#include "pxgpu/GpuOs.h"

namespace pxgpu {

int SemCreate(int initial) {
  int id = ::semget(IPC_PRIVATE, 1, IPC_CREAT | 0666);
  if (id < 0) return -1;
  if (::semctl(id, 0, SETVAL, initial) != 0) {
    ::semctl(id, 0, IPC_RMID);
    return -1;
  }
  return id;
}

int SemRemove(int id) { return ::semctl(id, 0, IPC_RMID); }

}  // namespace pxgpu
