// Recursive copy and removal, folder creation along a path, touch, emptiness and size.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstdint>

class SPARVOJSON_API CFileUtils {
 public:
  // Copies a file, or a folder with everything below it, overwriting; false at the first failure,
  // which is traced (what was copied before stays).
  static bool RecursiveCopy(char const* source, char const* target);
  // Removes a file, or everything inside a folder; the folder itself stays.
  static bool RecursiveRm(char const* path);
  // Creates every missing folder along the path; with isFile the last component is left
  // alone. The text is cut and restored in place, so it must be writable.
  static bool MkPath(char* path, bool isFile);
  static bool Touch(char const* path);
  static bool IsDirEmpty(char const* path);
  // Sum of the sizes of all regular files below the path, modulo 2^32.
  static uint32_t GetDirSize(char const* path);
};
