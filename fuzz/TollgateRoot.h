// Shared by the factory program's fuzz targets: a private device root, memory-backed when the
// machine has it (every run rewrites a file there), removed at exit, and the input as a file.
#pragma once
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace tollgatefuzz {

inline std::string& Root() {
  static std::string root;
  return root;
}

// Makes "/dev/shm/<tag>.XXXXXX" (else under /tmp) the device root, with `folders` (logical
// paths, parents first) in it. False when no root could be made.
inline bool MakeRoot(const std::string& tag, std::initializer_list<const char*> folders) {
  std::string pattern = "/dev/shm/" + tag + ".XXXXXX";
  std::string fallback = "/tmp/" + tag + ".XXXXXX";
  const char* made = mkdtemp(&pattern[0]);
  if (made == nullptr) made = mkdtemp(&fallback[0]);
  if (made == nullptr) return false;
  Root() = made;
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(Root(), ec);
  });
  setenv("PX_DEVICE_ROOT", made, 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  for (const char* folder : folders) mkdir((Root() + folder).c_str(), 0755);
  return true;
}

// The input as the whole file at a host path.
inline void PutFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace tollgatefuzz
