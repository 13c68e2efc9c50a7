// MTD seam, host side: only simulated partitions are erased, after the test's erase hook.
#include "pxos/Mtd.h"

#include <errno.h>
#include <sys/stat.h>
#include <mutex>

#include "MtdFile.h"
#include "pxos/host/MtdControl.h"

namespace pxos {

namespace {
std::mutex gEraseHookLock;
mtd::EraseHook& EraseHookSlot() {
  static auto* hook = new mtd::EraseHook;  // lives until exit
  return *hook;
}
}  // namespace

namespace mtd {
void SetEraseHook(EraseHook hook) {
  std::lock_guard<std::mutex> g(gEraseHookLock);
  EraseHookSlot() = std::move(hook);
}
}  // namespace mtd

int MtdErase(int fd, uint32_t start, uint32_t length) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = ENOTTY;  // the host never erases a real device
    return -1;
  }
  mtd::EraseHook hook;
  {
    std::lock_guard<std::mutex> g(gEraseHookLock);
    hook = EraseHookSlot();
  }
  if (hook && hook(fd, start, length) != 0) {
    errno = EIO;
    return -1;
  }
  return EraseFileRange(fd, start, length);
}

}  // namespace pxos
