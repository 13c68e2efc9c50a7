// Shared by the fuzz targets that hand their input to a loader as files: a private device
// root removed with everything in it, files written in it by logical path, and a dataset
// pair cut from an input.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pxos/FileSystem.h"

namespace fuzzfiles {

inline void Put(const char* logical, const uint8_t* data, size_t size) {
  FILE* f = pxos::Fopen(logical, "wb");
  if (f == nullptr) abort();
  if (size != 0 && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

// Roots are named after the process that made them: a run that ended without its exit
// handlers (a crash, a timeout, the memory limit) leaves one behind, which the next run of any
// target removes once that process is gone.
inline void RemoveStaleRoots() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ignored)) {
    const std::string name = entry.path().filename().string();
    long pid = 0;
    if (std::sscanf(name.c_str(), "pxfuzz-%ld-", &pid) != 1 || pid <= 0) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// The root made by MakeRoot ("" before).
inline char* RootPath() {
  static char root[64];
  return root;
}

// Removes the root with everything in it: at exit, and by a target that stops the run itself,
// where no exit handler runs.
inline void RemoveRoot() {
  std::error_code ignored;
  if (RootPath()[0] != '\0') std::filesystem::remove_all(RootPath(), ignored);
}

// Creates the root with its folder "/d"; the root goes at exit with everything in it (the
// loaders make files of their own there, such as the usage log's).
inline void MakeRoot() {
  char* root = RootPath();
  RemoveStaleRoots();
  std::snprintf(root, 64, "/tmp/pxfuzz-%ld-XXXXXX", static_cast<long>(getpid()));
  if (mkdtemp(root) == nullptr) abort();
  setenv("PX_DEVICE_ROOT", root, 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  if (pxos::Mkdir("/d", 0755) != 0) abort();
  atexit(RemoveRoot);
}

// Input: two bytes (little-endian) choosing where the blob ends, then the blob, then the
// relocation list. Returns the blob's size.
inline size_t PutPair(const uint8_t* data, size_t size, const char* blob, const char* list) {
  const size_t rest = size - 2;
  const size_t blobSize = (data[0] | data[1] << 8) % (rest + 1);
  Put(blob, data + 2, blobSize);
  Put(list, data + 2 + blobSize, rest - blobSize);
  return blobSize;
}

}  // namespace fuzzfiles
