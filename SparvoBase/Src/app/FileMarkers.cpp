#include "internal/FileMarkers.h"

#include <sys/stat.h>
#include <cstdio>

#include "pxos/FileSystem.h"

namespace markers {

bool Exists(const char* path) {
  struct stat st;
  return pxos::Stat(path, &st) == 0;
}

void Touch(const char* path) {
  if (FILE* f = pxos::Fopen(path, "w")) fclose(f);
}

}  // namespace markers
