// Operations that change device hardware. On the host each acts on the simulated device
// (plain files under the device root) and never on this machine.
#pragma once
#include <cstdint>
#include "pxos/Export.h"

namespace pxos {

// Erases `length` bytes at `start` of an open MTD device. On a real MTD node this is the
// MEMERASE ioctl; on a regular file (the host's simulated partition) the range is filled
// with 0xFF. Returns 0 or -1 with errno set.
PXOS_API int MtdErase(int fd, uint32_t start, uint32_t length);

// Flushes file systems (sync). On the host: flushes nothing outside the device root.
PXOS_API void SyncFileSystems();

}  // namespace pxos
