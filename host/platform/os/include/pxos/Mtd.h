// MTD seam: erasing flash. On the host the partitions are plain files under the device root.
#pragma once
#include <cstdint>
#include "pxos/Export.h"

namespace pxos {

// Erases `length` bytes at `start` of an open MTD device. On a real MTD node this is the
// MEMERASE ioctl; on a regular file (a simulated partition) the range is filled with 0xFF.
// Returns 0 or -1 with errno set.
PXOS_API int MtdErase(int fd, uint32_t start, uint32_t length);

}  // namespace pxos
