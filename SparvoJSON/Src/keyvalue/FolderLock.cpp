// The folder lock of the writers that merge with a file.
#include "keyvalue/FolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include <SparvoJSON/FileUtils.h>
#include "baseutils/BoundedLock.h"
#include "pxos/FileSystem.h"

namespace SparvoInternal {

namespace {
int OpenFolder(std::string const& folder) { return pxos::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
}  // namespace

// The folder is the text before the last slash, or "/" for a file at the root; a path with no
// slash gets no lock. A missing folder is made from the whole path, then opened again.
FolderLock::FolderLock(char const* path, Folder make) : mFd(-1) {
  if (path == nullptr) return;
  char const* slash = strrchr(path, '/');
  if (slash == nullptr) return;
  const std::string folder(path, slash == path ? 1 : static_cast<size_t>(slash - path));
  int fd = OpenFolder(folder);
  if (fd < 0 && errno == ENOENT && make == kMakeFolder) {
    std::string folders(path);
    CFileUtils::MkPath(&folders[0], true);
    fd = OpenFolder(folder);
  }
  if (fd < 0) return;
  // Without the lock the descriptor is closed and mFd stays -1, so Held is false.
  if (!LockExclusive(fd)) {
    close(fd);
    return;
  }
  mFd = fd;
}

FolderLock::~FolderLock() {
  if (mFd >= 0) close(mFd);  // the lock goes with the descriptor
}

}  // namespace SparvoInternal
