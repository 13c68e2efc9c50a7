#include "internal/FileMarkers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "pxos/FileSystem.h"

namespace markers {

bool Exists(const char* path) {
  struct stat st;
  return pxos::Stat(path, &st) == 0;
}

void Touch(const char* path) {
  // Never through a link planted at the name: the file it points to would be emptied. Nothing
  // but a regular file: a FIFO would hold the caller (the fatal-signal handler among them).
  const int fd = pxos::OpenWritable(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd >= 0) pxos::Close(fd);
}

}  // namespace markers
