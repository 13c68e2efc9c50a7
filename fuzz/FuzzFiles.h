// Shared by the fuzz targets that hand their input to a loader as files: a private device
// root, files written in it by logical path, and a dataset pair cut from an input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "pxos/FileSystem.h"

namespace fuzzfiles {

inline void Put(const char* logical, const uint8_t* data, size_t size) {
  FILE* f = pxos::Fopen(logical, "wb");
  if (f == nullptr) abort();
  if (size != 0 && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

// Removes the root made by MakeRoot with the files listed; also for a target that stops the
// run itself, where no exit handler runs.
inline void RemoveRoot(const char* const* files = nullptr, size_t count = 0) {
  static const char* const* gFiles;
  static size_t gCount;
  static const char* gRoot;
  if (files != nullptr) {  // the call from MakeRoot records what to remove
    gFiles = files;
    gCount = count;
    gRoot = getenv("PX_DEVICE_ROOT");
    return;
  }
  if (gRoot == nullptr) return;
  for (size_t i = 0; i < gCount; ++i) pxos::Unlink(gFiles[i]);
  pxos::Rmdir("/d");
  rmdir(gRoot);
  gRoot = nullptr;
}

// Creates the root with its folder "/d" (removed at exit, with the files listed).
inline void MakeRoot(const char* const* files, size_t count) {
  static char root[] = "/tmp/pxfuzz.XXXXXX";
  if (mkdtemp(root) == nullptr) abort();
  setenv("PX_DEVICE_ROOT", root, 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  if (pxos::Mkdir("/d", 0755) != 0) abort();
  RemoveRoot(files, count);
  atexit([] { RemoveRoot(); });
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
