// Operations that change device hardware. On the host each acts on the simulated device
// (plain files under the device root) and never on this machine.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include "pxos/Export.h"

namespace pxos {

// Erases `length` bytes at `start` of an open MTD device. On a real MTD node this is the
// MEMERASE ioctl; on a regular file (the host's simulated partition) the range is filled
// with 0xFF. Returns 0 or -1 with errno set.
PXOS_API int MtdErase(int fd, uint32_t start, uint32_t length);

// Host control for tests: a hook that MtdErase runs on a simulated partition before it
// erases, to stand in for failing flash. A non-zero result fails the erase (EIO) and leaves
// the file alone. An empty hook removes it.
namespace mtd {
using EraseHook = std::function<int(int fd, uint32_t start, uint32_t length)>;
PXOS_API void SetEraseHook(EraseHook hook);
}  // namespace mtd

// The calendar clock, as time(nullptr): seconds since the epoch from the device's RTC.
PXOS_API time_t CalendarTime();

// Host control for tests: pins the calendar clock at `seconds` until Unpin.
namespace rtc {
PXOS_API void PinCalendarTime(time_t seconds);
PXOS_API void UnpinCalendarTime();
}  // namespace rtc

// Flushes file systems (sync). On the host: flushes nothing outside the device root.
PXOS_API void SyncFileSystems();

}  // namespace pxos
