// The library's process-wide state, in one unit so that its construction order is fixed:
// the device-memory mutex first, then the core's library-wide descriptor, then the command
// streams and the share groups (destroyed first at unload, while the rest still stands); the
// program mutex outlives the share groups, whose programs take it as they go.
#include <tg4/Command.h>
#include <tg4/Memory.h>
#include <tg4/SharedContext.h>
#include "program/ProgramState.h"
#include "pxgpu/GpuOs.h"

namespace EGL {

MutexLock MemoryNode::m_Mutex;

namespace {
constexpr int kDeviceOpenFlags = 0x1002;  // O_RDWR | O_DSYNC on the device

struct LibraryDevice {
  int fd;
  LibraryDevice() : fd(pxgpu::Open("/dev/ogl_tg4", kDeviceOpenFlags)) {}
  ~LibraryDevice() {
    if (fd >= 1) pxgpu::Close(fd);
  }
};
LibraryDevice g_LibraryDevice;
}  // namespace

MutexLock g_ProgramMutex;
ProgramState g_ProgramState;

ObjectContainerT<Command> g_CommandContainer;
ObjectContainerT<SharedContextES> g_SharedContextContainer;

}  // namespace EGL
