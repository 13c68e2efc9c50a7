// Hardware-changing operations, simulated on the host.
#include "pxos/DeviceSeams.h"

#include <errno.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#if !PX_HOST_BUILD
#include <mtd/mtd-user.h>
#include <sys/ioctl.h>
#endif

namespace pxos {

namespace {
std::mutex gEraseHookLock;
mtd::EraseHook& EraseHookSlot() {
  static auto* hook = new mtd::EraseHook;  // lives until exit
  return *hook;
}
}  // namespace

namespace {
std::atomic<bool> gCalendarPinned{false};
std::atomic<time_t> gPinnedSeconds{0};
}  // namespace

time_t CalendarTime() { return gCalendarPinned ? gPinnedSeconds.load() : time(nullptr); }

namespace rtc {
void PinCalendarTime(time_t seconds) {
  gPinnedSeconds = seconds;
  gCalendarPinned = true;
}
void UnpinCalendarTime() { gCalendarPinned = false; }
}  // namespace rtc

namespace mtd {
void SetEraseHook(EraseHook hook) {
  std::lock_guard<std::mutex> g(gEraseHookLock);
  EraseHookSlot() = std::move(hook);
}
}  // namespace mtd

int MtdErase(int fd, uint32_t start, uint32_t length) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  if (S_ISREG(st.st_mode)) {
    mtd::EraseHook hook;
    {
      std::lock_guard<std::mutex> g(gEraseHookLock);
      hook = EraseHookSlot();
    }
    if (hook && hook(fd, start, length) != 0) {
      errno = EIO;
      return -1;
    }
    // Simulated partition: an erased NOR block reads as all ones. Written a block at a time,
    // so no request size decides how much memory is taken.
    static const std::vector<unsigned char> ones(64 * 1024, 0xFF);
    const uint64_t end = static_cast<uint64_t>(start) + length;
    uint64_t at = start;
    while (at < end) {
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(ones.size(), end - at));
      ssize_t n = pwrite(fd, ones.data(), chunk, static_cast<off_t>(at));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      at += static_cast<uint64_t>(n);
    }
    return 0;
  }
#if PX_HOST_BUILD
  errno = ENOTTY;  // the host never erases a real device
  return -1;
#else
  erase_info_user erase = {start, length};
  return ioctl(fd, MEMERASE, &erase);
#endif
}

void SyncFileSystems() {
#if !PX_HOST_BUILD
  sync();
#endif
}

}  // namespace pxos
