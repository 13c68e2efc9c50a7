// Plain file access for the player: open (back-slashes turned, a relative path retried from
// the root), read, size, seek, close.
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
  FILE* file = pxos::Fopen(copy.c_str(), "rb");
  if (file == nullptr) {
    HostOutput("Failed to open:%s trying with prepending / \n", copy.c_str());
    file = pxos::Fopen(("/" + copy).c_str(), "rb");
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
  return static_cast<long>(fread(buffer, 1, count, static_cast<FILE*>(file)));
}

long SIInterface::SI_GetFileSize(MM_Object* movie, void* file) {
  if (ClientOf(movie) == nullptr || file == nullptr) return 0;
  FILE* f = static_cast<FILE*>(file);
  long position = ftell(f);
  if (position < 0 || fseek(f, 0, SEEK_END) != 0) return 0;
  long size = ftell(f);
  fseek(f, position, SEEK_SET);
  return size < 0 ? 0 : size;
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
