// Freeing room in the store: whole namespaces go, least recently used first.
#include <dirent.h>
#include <sys/stat.h>
#include <cstring>
#include <string>
#include <vector>

#include "pxos/FileSystem.h"
#include "storage/PersistentStorage.h"

namespace {
// One blob's namespace and last access time, the key for choosing what goes first.
struct Blob {
  std::string mNameSpace;
  time_t mAccessed;
};

// Every blob below `folder` (namespace `nameSpace`), depth first; hidden folders and the
// running-total file are not blobs.
void ListBlobs(const std::string& folder, const std::string& nameSpace, std::vector<Blob>* out) {
  DIR* dir = pxos::Opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (pxos::Lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A subfolder's namespace is its path relative to the root, so blobs in folder "b" inside
      // folder "a" are listed under "a/b".
      if (name[0] != '.') ListBlobs(path, nameSpace.empty() ? name : nameSpace + "/" + name, out);
    } else if (name != "storage.dat") {
      out->push_back({nameSpace, st.st_atime});
    }
  }
  closedir(dir);
}
}  // namespace

// Deletes each non-folder entry through DeleteBlob, so the running total drops by each size, then
// removes the folder. That fails, returning 0, while any subfolder remains.
int PersistentStorage::RemoveNameSpace(const char* nameSpace) {
  std::string folder;
  if (!PathOf(nameSpace, nullptr, &folder)) return 0;
  std::vector<std::string> files;
  if (DIR* dir = pxos::Opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      struct stat st;
      const std::string path = folder + "/" + entry->d_name;
      if (pxos::Lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) files.push_back(entry->d_name);
    }
    closedir(dir);
  }
  for (const std::string& name : files) DeleteBlob(nameSpace, name.c_str());
  return pxos::Rmdir(folder.c_str()) == 0 ? 1 : 0;
}

// A negative amount is refused and 0 is done at once. Each round removes the whole namespace
// holding the least recently accessed blob and counts its size: to free 100 bytes with the oldest
// namespace at 60 and the next at 70, both go and 130 are counted. Any failure stops with 0.
int PersistentStorage::CleanUp(long bytes) {
  if (bytes < 0) return 0;
  if (bytes == 0) return 1;
  if (mRoot[0] == '\0') return 0;
  std::vector<Blob> blobs;
  ListBlobs(mRoot, "", &blobs);
  unsigned long freed = 0;
  while (!blobs.empty() && freed < static_cast<unsigned long>(bytes)) {
    size_t oldest = 0;
    for (size_t i = 1; i < blobs.size(); ++i) {
      if (blobs[i].mAccessed < blobs[oldest].mAccessed) oldest = i;
    }
    const std::string victim = blobs[oldest].mNameSpace;
    unsigned long size = 0;
    if (GetNameSpaceDataSize(victim.c_str(), &size) == 0) return 0;
    freed += size;
    if (RemoveNameSpace(victim.c_str()) == 0) return 0;
    // Its other blobs leave the list so the namespace is not chosen again.
    std::vector<Blob> left;
    for (const Blob& blob : blobs) {
      if (blob.mNameSpace != victim) left.push_back(blob);
    }
    blobs.swap(left);
  }
  return 1;
}
