// An exclusive lock on the folder that holds a file, so that writers in other processes that
// read the file again, merge and replace it take turns (library-internal). The lock is the
// folder's own: no file is added. A lock whose holder dies is released by the kernel.
#pragma once

namespace SparvoInternal {

class FolderLock {
 public:
  // Waits for the lock on the folder of `path`, making the folder when missing (the write
  // that follows would). Without a folder that opens, nothing is held and the write goes on
  // unlocked rather than being lost.
  explicit FolderLock(char const* path);
  ~FolderLock();  // releases it
  FolderLock(FolderLock const&) = delete;
  FolderLock& operator=(FolderLock const&) = delete;

  bool Held() const { return mFd >= 0; }

 private:
  int mFd;
};

}  // namespace SparvoInternal
