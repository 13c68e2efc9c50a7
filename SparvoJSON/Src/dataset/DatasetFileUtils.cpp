/*
 * Small path helpers for the dataset loader: trimming trailing characters, taking a file's
 * extension, and reading a file's size. DatasetStatSize removes trailing backslashes before it
 * stats the path, and FileSize builds on it.
 */
#include <SparvoJSON/DatasetFileUtils.h>

#include <sys/stat.h>

#include "pxos/FileSystem.h"

namespace {
// Paths written on a desktop sometimes arrive with a trailing backslash.
const std::string gTrailingPathChars = "\\";
}  // namespace

// A text made only of characters from set gives "". For example, "a\\" gives "a".
std::string StripTrailing(const std::string& text, const std::string& set) {
  const std::string::size_type last = text.find_last_not_of(set);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// Takes the text after the last dot anywhere in the path: "dir.v2/file" gives "v2/file", and no
// dot gives "".
std::string GetFileExtension(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool DatasetStatSize(const std::string& path, uint64_t& size) {
  size = 0;
  struct stat st;
  if (pxos::Stat(StripTrailing(path, gTrailingPathChars).c_str(), &st) != 0) return false;
  if (st.st_size < 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

// Gives 0 both for a missing file and an empty one. Sizes of 4 GiB or more keep only their low 32
// bits.
uint32_t FileSize(const std::string& path) {
  uint64_t size = 0;
  DatasetStatSize(path, size);
  return static_cast<uint32_t>(size);
}
