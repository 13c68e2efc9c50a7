// Path and size helpers of the dataset loader.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstdint>
#include <string>

// Size in bytes by stat, after removing trailing backslashes from the path; 0 when stat fails.
SPARVOJSON_API uint32_t FileSize(const std::string& path);
// The text without its trailing run of characters that occur in the set.
SPARVOJSON_API std::string StripTrailing(const std::string& text, const std::string& set);
// Everything after the last '.' of the path (even across '/'); "" when there is none.
SPARVOJSON_API std::string GetFileExtension(const std::string& path);

// Internal (not exported): the full 64-bit size, so that the loader can refuse files whose
// size FileSize cannot express.
bool DatasetStatSize(const std::string& path, uint64_t& size);
