// EGL::SemaphoreLock: System V semaphores, reached through the graphics seam.
#include <tg4/OsLayer.h>
#include "pxgpu/GpuOs.h"

namespace EGL {

struct sembuf SemaphoreLock::m_Down = {0, -1, SEM_UNDO};
struct sembuf SemaphoreLock::m_Up = {0, 1, SEM_UNDO};

SemaphoreLock::SemaphoreLock(int initial) : m_Id(pxgpu::SemCreate(initial)) {}

SemaphoreLock::~SemaphoreLock() {
  if (m_Id >= 0) pxgpu::SemRemove(m_Id);
}

int SemaphoreLock::Down() { return pxgpu::SemOp(m_Id, &m_Down, this); }
int SemaphoreLock::Up() { return pxgpu::SemOp(m_Id, &m_Up, this); }

}  // namespace EGL
