// Shared by the device command fakes: a command line's words, and a file written in the device root.
#pragma once
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "pxos/FileSystem.h"

namespace pxos {
namespace devcmd {

inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole content at a logical path; false when it could not be written.
inline bool WriteDeviceFile(const std::string& path, const std::string& content) {
  FILE* f = pxos::Fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool ok = fwrite(content.data(), 1, content.size(), f) == content.size();
  return fclose(f) == 0 && ok;
}

}  // namespace devcmd
}  // namespace pxos
