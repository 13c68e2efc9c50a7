// Plain file access for the player: open (back-slashes turned, a relative path retried from
// the root), read, size, seek, close.
#include <sys/stat.h>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "library/SIInterface.h"
#include "pxos/FileSystem.h"
#include "util/HostOutput.h"

short SIInterface::SI_OpenFile(MM_Object* movie, const char* path, FI_FileMode, void** out) {
  if (ClientOf(movie) == nullptr || path == nullptr || out == nullptr) return 0;
  std::string copy(path);
  for (char& c : copy) {
    if (c == '\\') c = '/';
  }
  HostOutput("SI OPEN file:%s\n", copy.c_str());
  // Only a regular file opens: a FIFO would block here, a device feed reads without end and a
  // folder has no bytes; each fails as a file that is not there.
  FILE* file = pxos::FopenRegular(copy.c_str());
  if (file == nullptr) {
    HostOutput("Failed to open:%s trying with prepending / \n", copy.c_str());
    file = pxos::FopenRegular(("/" + copy).c_str());
  }
  if (file == nullptr) {
    HostOutput("Failed to open the file\n");
    return 0;
  }
  *out = file;
  return 1;
}

int SIInterface::SI_CloseFile(MM_Object*, void* file) {
  if (file == nullptr) return EOF;
  return fclose(static_cast<FILE*>(file));
}

long SIInterface::SI_ReadFile(MM_Object* movie, void* file, unsigned char* buffer, unsigned long count) {
  if (ClientOf(movie) == nullptr || file == nullptr || buffer == nullptr) return 0;
  // The count is a long: never more than it can say.
  const unsigned long want =
      count > static_cast<unsigned long>(LONG_MAX) ? static_cast<unsigned long>(LONG_MAX) : count;
  return static_cast<long>(fread(buffer, 1, want, static_cast<FILE*>(file)));
}

// The size of a regular file, when a long can say it; 0 (failure) for anything else.
long SIInterface::SI_GetFileSize(MM_Object* movie, void* file) {
  if (ClientOf(movie) == nullptr || file == nullptr) return 0;
  struct stat st;
  if (fstat(fileno(static_cast<FILE*>(file)), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (static_cast<uint64_t>(st.st_size) > static_cast<uint64_t>(LONG_MAX)) return 0;
  return static_cast<long>(st.st_size);
}

short SIInterface::SI_SeekFile(MM_Object* movie, void* file, long offset, unsigned short whence) {
  if (ClientOf(movie) == nullptr || file == nullptr) return 0;
  int origin;
  switch (whence) {
    case 0: origin = SEEK_SET; break;
    case 1: origin = SEEK_CUR; break;
    case 2: origin = SEEK_END; break;
    default: return 0;
  }
  return fseek(static_cast<FILE*>(file), offset, origin) == 0 ? 1 : 0;
}
