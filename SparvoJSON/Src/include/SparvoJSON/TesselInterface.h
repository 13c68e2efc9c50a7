// Thin static wrappers through which the key=value files, the path resolver and the
// recursive file operations reach streams, the file system, atomic replacement, memory
// and debug output. Every path is a device path, mapped through the device root.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <dirent.h>
#include <cstdint>
#include <cstdio>

struct tStatLite {
  uint32_t kind;  // 1 regular file, 2 anything else
  uint32_t size;  // low 32 bits of the size in bytes
};
const uint32_t kStatKindFile = 1;
const uint32_t kStatKindOther = 2;

struct tDirStream {
  DIR* handle;
  uint32_t count;  // entries handed out so far
  uint8_t flag;
  char const** filters;  // not owned
  uint32_t numFilters;
};

class SPARVOJSON_API CTesselInterface {
 public:
  // The stream, the caller's to close with FClose, or null; FClose's result is 0 on success.
  static FILE* FOpen(char const* path, char const* mode);
  static int FClose(FILE* stream);
  // The stream's content replaces the file when it is closed with FCloseAtomic.
  static FILE* FOpenAtomic(char const* path, char const* mode);
  static int FCloseAtomic(FILE* stream);  // 0 when the new content replaced the file
  static bool FSeek(FILE* stream, int offset, int whence);
  static int PutC(char c, FILE* stream);  // the byte written, or -1
  static int GetC(FILE* stream);          // 0 to 255, or -1 at the end or on an error

  // Kind and size of the path; false when it can't be stat'ed.
  static bool Stat(char const* path, tStatLite* out, bool unused);
  // True when copied (overwriting only when allowed), removed, made.
  static bool CpFile(char const* source, char const* target, bool overwrite);
  static bool RmFile(char const* path, bool updateOnly);
  static bool MkDir(char const* path);  // mode 0700; an existing folder counts as made
  // An empty folder only.
  static bool RmDir(char const* path);

  // Each entry once (never "." or ".."), as a new text the caller frees with Free; null at the end.
  static tDirStream* OpenDir(char const* path, bool flag, char const** filters, unsigned int numFilters);
  static char* ReadDir(tDirStream* dir);
  static void CloseDir(tDirStream* dir);

  // As vsnprintf: the length the whole text needs.
  static int SNPrintF(char* buffer, unsigned int size, char const* format, ...) __attribute__((format(printf, 3, 4)));
  // The system allocator: the block or null; Free ignores null and frees what this class and the
  // key=value getters hand out.
  static void* Malloc(int size);
  static void Free(void* block);

  // Debug output of module 1024 at level 1; no line end is added.
  static void Trace(char const* format, ...) __attribute__((format(printf, 1, 2)));
  static void Assert(bool condition, char const* text);
};

// Adds the owner-write bit to the file's mode; false when the path cannot be stat'ed.
SPARVOJSON_API bool MakeWritable(char const* path);
