// Shared helpers of the crash, fault and full-disk tests: versions that show whether a file
// holds one whole write, atomic-write shadows left in a folder, and usage-log records.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"

namespace crashtest {

// Version v of a file: a text of a size and a letter both given by v, so that a mixture of
// two versions or a cut one never passes for a whole one.
inline std::string VersionText(uint32_t v, const std::vector<size_t>& sizes) {
  return std::string(sizes[v % sizes.size()] + v % 97, static_cast<char>('a' + v % 26));
}

// Names of the shadow files of atomic writes in a folder (in progress or left behind).
inline std::vector<std::string> Shadows(const std::string& logicalFolder) {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(pxtest::Host(logicalFolder))) {
    const std::string name = entry.path().filename().string();
    if (name.find(".sdk-atomic.") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Names of the shadow files of atomic writes of one file.
inline std::vector<std::string> ShadowsOf(const std::string& logicalFile) {
  const size_t slash = logicalFile.rfind('/');
  const std::string prefix = logicalFile.substr(slash + 1) + ".sdk-atomic.";
  std::vector<std::string> names;
  for (const std::string& name : Shadows(logicalFile.substr(0, slash))) {
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

struct LogRecord {
  unsigned type;
  std::string payload;
};

// Splits the bytes after a usage log's 104-byte header into records; false when they do not
// split into whole records.
inline bool SplitLog(const std::string& log, std::vector<LogRecord>* records) {
  records->clear();
  size_t at = 104;
  if (log.size() < at) return false;
  while (at < log.size()) {
    if (log.size() - at < 6) return false;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(log[at + i]); };
    size_t head = 6;
    size_t length = byte(5);
    if (length == 0xFF) {
      if (log.size() - at < 10) return false;
      head = 10;
      length = byte(6) | byte(7) << 8 | byte(8) << 16 | static_cast<size_t>(byte(9)) << 24;
    }
    if (log.size() - at - head < length) return false;
    records->push_back({byte(4), log.substr(at + head, length)});
    at += head + length;
  }
  return true;
}

}  // namespace crashtest
