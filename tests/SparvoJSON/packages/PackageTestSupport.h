// Test support for the package scans: package folders with a meta.inf, and the order in
// which the folder walk meets sub-folders.
#pragma once
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"

namespace pkgtest {

// meta.inf of a valid package; `extra` lines follow.
inline std::string Meta(const std::string& type, const std::string& id, const std::string& extra = "") {
  return "Type=\"" + type + "\"\nPackageID=\"" + id + "\"\nVersion=\"1.0.0\"\n" + extra;
}

inline void Package(const std::string& folder, const std::string& meta) {
  pxtest::WriteFile(folder + "/meta.inf", meta);
}

// The sub-folders of a logical folder in directory order, as the folder walk visits them.
inline std::vector<std::string> DirectoryOrder(const std::string& logical) {
  std::vector<std::string> names;
  DIR* dir = opendir(pxtest::Host(logical).c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name(entry->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Of the given names, the one the walk meets first.
inline std::string FirstInDirectoryOrder(const std::string& logical, const std::vector<std::string>& among) {
  for (const std::string& name : DirectoryOrder(logical)) {
    if (std::find(among.begin(), among.end(), name) != among.end()) return name;
  }
  return "";
}

}  // namespace pkgtest
