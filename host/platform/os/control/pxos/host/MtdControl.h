// Host only: failing flash for tests.
#pragma once
#include <cstdint>
#include <functional>
#include "pxos/Export.h"

namespace pxos {
namespace mtd {

// A hook that MtdErase runs on a simulated partition before it erases, to stand in for
// failing flash. A non-zero result fails the erase (EIO) and leaves the file alone. An empty
// hook removes it.
using EraseHook = std::function<int(int fd, uint32_t start, uint32_t length)>;
PXOS_API void SetEraseHook(EraseHook hook);

}  // namespace mtd
}  // namespace pxos
