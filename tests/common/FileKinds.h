// Test support: what the file system can put where a reader expects a file. A FIFO without a
// writer blocks an open for reading, a link to /dev/zero reads without end, a folder opens but
// holds no bytes; a regular file is what every reader must still read as before.
#pragma once
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "DeviceRootEnvironment.h"

namespace pxtest {

enum class FileKind { kFifo, kZeroLink, kFolder, kRegular };
constexpr FileKind kFileKinds[] = {FileKind::kFifo, FileKind::kZeroLink, FileKind::kFolder, FileKind::kRegular};

inline const char* NameOf(FileKind kind) {
  switch (kind) {
    case FileKind::kFifo: return "fifo";
    case FileKind::kZeroLink: return "link to /dev/zero";
    case FileKind::kFolder: return "folder";
    case FileKind::kRegular: return "regular file";
  }
  return "?";
}

// Puts `kind` at the logical path (its folders made, whatever was there removed); a regular
// file gets `content`. False when the file system refused.
inline bool PlaceKind(const std::string& logical, FileKind kind, const std::string& content = std::string()) {
  RemoveAll(logical);
  const std::string parent = logical.substr(0, logical.rfind('/'));
  if (!parent.empty()) MakeDirs(parent);
  const std::string host = Host(logical);
  switch (kind) {
    case FileKind::kFifo: return mkfifo(host.c_str(), 0600) == 0;
    case FileKind::kZeroLink: return symlink("/dev/zero", host.c_str()) == 0;
    case FileKind::kFolder: MakeDirs(logical); return IsDir(logical);
    case FileKind::kRegular: WriteFile(logical, content); return true;
  }
  return false;
}

// Whether `kind` is still what stands at the logical path: a refused reader leaves it alone.
inline bool StillKind(const std::string& logical, FileKind kind) {
  struct stat st;
  if (lstat(Host(logical).c_str(), &st) != 0) return false;
  switch (kind) {
    case FileKind::kFifo: return S_ISFIFO(st.st_mode);
    case FileKind::kZeroLink: return S_ISLNK(st.st_mode);
    case FileKind::kFolder: return S_ISDIR(st.st_mode);
    case FileKind::kRegular: return S_ISREG(st.st_mode);
  }
  return false;
}

}  // namespace pxtest
