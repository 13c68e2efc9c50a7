// File-system helpers of the shared-object store, through the device-path wrappers.
#include "storage/FileOperations.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pxos/FileSystem.h"

namespace {
// Size from stat; for a folder this is the folder entry's own size, not the total of what it
// holds.
long StatSize(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  struct stat st;
  if (pxos::Stat(path, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

bool MakeOne(const std::string& path) {
  // Anything already at the path, folder or not, counts as made.
  if (pxos::Mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
  perror(path.c_str());
  return false;
}
}  // namespace

long FileOperations::GetFileSize(const char* path) { return StatSize(path); }

long FileOperations::GetDirSize(const char* path) { return StatSize(path); }

int FileOperations::MakeDir(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  const std::string full(path);
  // Searching from index 1 keeps a leading slash from making an empty first level; "/a/b//c" makes
  // "/a", then "/a/b", then the whole path.
  for (size_t slash = full.find('/', 1); slash != std::string::npos; slash = full.find('/', slash + 1)) {
    if (full[slash - 1] == '/') continue;  // "//" adds no level
    if (!MakeOne(full.substr(0, slash))) return -1;
  }
  return MakeOne(full) ? 0 : -1;
}

int FileOperations::RemoveDir(const char* path) {
  if (path == nullptr) return 0;
  DIR* dir = pxos::Opendir(path);
  if (dir == nullptr) {
    perror("opendir");
    return -1;
  }
  int result = 0;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    const std::string child = std::string(path) + "/" + entry->d_name;
    struct stat st;
    // Lstat means a link to a folder is unlinked, not followed, and an entry lstat can't read is
    // unlinked too.
    const bool folder = pxos::Lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (folder) {
      if (RemoveDir(child.c_str()) != 0 || pxos::Rmdir(child.c_str()) != 0) result = -1;
    } else if (pxos::Unlink(child.c_str()) != 0) {
      result = -1;
    }
    // Stops at the first failing entry and reports it.
    if (result != 0) {
      perror(child.c_str());
      break;
    }
  }
  closedir(dir);
  return result;
}
