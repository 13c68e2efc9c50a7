// The erase of a simulated MTD partition (a regular file), shared by host and device builds.
#pragma once
#include <cstdint>

namespace pxos {

// Fills `length` bytes at `start` of the file with 0xFF, as erased NOR flash reads.
// Returns 0 or -1 with errno set.
int EraseFileRange(int fd, uint32_t start, uint32_t length);

}  // namespace pxos
