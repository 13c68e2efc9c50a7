// CSysConfig's lookups: key=value; lines found from where the last lookup stopped, wrapping
// to the start of the file once.
#include "config/SysConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>

using Plovix::Tessel::kDbgLvlVerbose;

namespace {
const int kSysConfigLookupLineSize = 80;  // 79 characters and the terminator

// The value's text when the line holds `key` directly followed by '=' and a ';' later.
bool MatchSysLine(const char* line, const char* key, Glib::ustring& raw) {
  const size_t n = strlen(key);
  if (n == 0 || strncmp(line, key, n) != 0 || line[n] != '=') return false;
  const char* value = line + n + 1;
  const char* end = strchr(value, ';');
  if (end == nullptr) return false;
  raw = std::string(value, end);
  return true;
}
}  // namespace

bool CSysConfig::FindValue(FILE* file, const char* key, Glib::ustring& raw) {
  if (file == nullptr || key == nullptr) return false;
  char line[kSysConfigLookupLineSize];
  bool wrapped = false;
  bool continuation = false;  // the rest of a line longer than 79 characters
  for (;;) {
    if (fgets(line, sizeof(line), file) == nullptr) {
      if (wrapped) return false;
      wrapped = true;
      continuation = false;
      rewind(file);
      continue;
    }
    const bool whole = strchr(line, '\n') != nullptr;
    const bool fragment = continuation;
    continuation = !whole;
    if (!fragment && MatchSysLine(line, key, raw)) return true;
  }
}

int CSysConfig::ReadLabel(FILE* file, const char* key, Glib::ustring& value) {
  value.clear();
  Glib::ustring raw;
  if (!FindValue(file, key, raw)) return 1;
  value = raw;
  mDebug.DebugOut(kDbgLvlVerbose, "valStr: %s\n", value.c_str());
  return 0;
}

int CSysConfig::GetStr(FILE* file, const char* key, Glib::ustring& value) {
  value.clear();
  Glib::ustring raw;
  if (ReadLabel(file, key, raw) != 0) return 1;
  const std::string& text = raw.raw();
  const size_t open = text.find('"');
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  if (close == std::string::npos) return 1;  // text must stand in double quotes
  value = text.substr(open + 1, close - open - 1);
  mDebug.DebugOut(kDbgLvlVerbose, "Label: %s, Value: %s\n", key, value.c_str());
  return 0;
}

int CSysConfig::GetInt(FILE* file, const char* key, int& value) {
  Glib::ustring raw;
  if (ReadLabel(file, key, raw) != 0) return 1;
  value = atoi(raw.c_str());
  mDebug.DebugOut(kDbgLvlVerbose, "\n%s() -- Val: %d\n", "GetInt", value);
  return 0;
}

int CSysConfig::GetFloat(FILE* file, const char* key, double& value) {
  Glib::ustring raw;
  if (ReadLabel(file, key, raw) != 0) return 1;
  value = atof(raw.c_str());
  return 0;
}
