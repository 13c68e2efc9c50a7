// An exclusive lock on the folder that holds a file, so that writers in other processes that
// read the file again, merge and replace it take turns (library-internal). The lock is the
// folder's own: no file is added. A lock whose holder dies is released by the kernel.
#pragma once

namespace SparvoInternal {

class FolderLock {
 public:
  enum Folder { kMakeFolder, kFolderAsItIs };

  // Waits for the lock on the folder of `path` (a bounded time: baseutils/BoundedLock.h),
  // making the folder when missing unless told not to (a key=value write would make it).
  // Without a folder that opens, or when the wait runs out, nothing is held and the write goes
  // on unlocked rather than being lost or held up.
  explicit FolderLock(char const* path, Folder make = kMakeFolder);
  ~FolderLock();  // releases it
  FolderLock(FolderLock const&) = delete;
  FolderLock& operator=(FolderLock const&) = delete;

  bool Held() const { return mFd >= 0; }

 private:
  int mFd;
};

}  // namespace SparvoInternal
