// MTD seam, device side: the MEMERASE ioctl on a flash node.
#include "pxos/Mtd.h"

#include <mtd/mtd-user.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include "MtdFile.h"

namespace pxos {

int MtdErase(int fd, uint32_t start, uint32_t length) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  if (S_ISREG(st.st_mode)) return EraseFileRange(fd, start, length);
  erase_info_user erase = {start, length};
  return ioctl(fd, MEMERASE, &erase);
}

}  // namespace pxos
