// CAppConfig: lookups by key prefix from where the previous one stopped, wrapping once.
#include "config/AppConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {
const int kLineSize = 80;  // 79 characters and the terminator
const char kTag[] = "[CameraTestApp]";

// The raw value when the line begins with `key`, is longer, and holds '=' then ';'.
bool MatchLine(const char* line, const char* key, Glib::ustring& raw) {
  const size_t n = strlen(key);
  if (line[0] != '_' || strncmp(line, key, n) != 0 || strlen(line) <= n) return false;
  const char* equals = strchr(line, '=');
  if (equals == nullptr) return false;
  const char* end = strchr(equals + 1, ';');
  if (end == nullptr) return false;
  raw = std::string(equals + 1, end);
  return true;
}
}  // namespace

CAppConfig::CAppConfig() : debug_(1024), file_(nullptr) {}

CAppConfig::~CAppConfig() {
  if (file_ != nullptr) fclose(file_);
}

void CAppConfig::SetDebugLevel(tDebugLevel level) {
  debug_.SetDebugLevel(level);
  debug_.DebugOut(kDbgLvlCritical, "%s -- debug level: %d \n", "SetDebugLevel", static_cast<int>(debug_.GetDebugLevel()));
}

int CAppConfig::OpenConfigFile(const char* path) {
  debug_.DebugOut(kDbgLvlVerbose, "%s()\n", "OpenConfigFile");
  if (file_ != nullptr) fclose(file_);
  // A folder opens for reading but reads nothing: it is no configuration file.
  struct stat st;
  const bool folder = path != nullptr && pxos::Stat(path, &st) == 0 && S_ISDIR(st.st_mode);
  file_ = path != nullptr && !folder ? pxos::Fopen(path, "r") : nullptr;
  if (file_ == nullptr) {
    const std::string text = std::string("Error! Unable to open the configuration file ") + (path ? path : "");
    debug_.DebugOut(kDbgLvlCritical, "Error: %s \n", text.c_str());
    return 1;
  }
  return 0;
}

int CAppConfig::CloseConfigFile() {
  if (file_ == nullptr) return EOF;
  const int result = fclose(file_);
  file_ = nullptr;
  return result;
}

bool CAppConfig::FindValue(const char* key, Glib::ustring& raw) {
  if (file_ == nullptr || key == nullptr || key[0] == '\0') return false;
  char line[kLineSize];
  bool wrapped = false;
  bool continuation = false;  // the rest of a line longer than 79 characters
  for (;;) {
    if (fgets(line, sizeof(line), file_) == nullptr) {
      if (wrapped) return false;
      wrapped = true;
      continuation = false;
      rewind(file_);
      continue;
    }
    const bool fragment = continuation;
    continuation = strchr(line, '\n') == nullptr;
    if (!fragment && MatchLine(line, key, raw)) return true;
  }
}

int CAppConfig::ReadLabel(const char* key, Glib::ustring& value) {
  value.clear();
  Glib::ustring raw;
  if (!FindValue(key, raw)) return 1;
  value = raw;
  debug_.DebugOut(kDbgLvlVerbose, "valStr: %s\n", value.c_str());
  return 0;
}

int CAppConfig::GetStr(const char* key, Glib::ustring& value) {
  value.clear();
  Glib::ustring raw;
  if (ReadLabel(key, raw) != 0) {
    debug_.DebugOut(kDbgLvlCritical, "%s Error! Unable to find %s\n", kTag, key ? key : "");
    return 1;
  }
  const std::string& text = raw.raw();
  const size_t open = text.find('"');
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  if (close == std::string::npos) return 1;
  value = text.substr(open + 1, close - open - 1);
  debug_.DebugOut(kDbgLvlValuable, "%s %s() -- %s: %s\n", kTag, "GetStr", key, value.c_str());
  return 0;
}

int CAppConfig::GetFloat(const char* key, double& value) {
  Glib::ustring raw;
  if (ReadLabel(key, raw) != 0) {
    debug_.DebugOut(kDbgLvlCritical, "%s Error! Unable to find %s\n", kTag, key ? key : "");
    return 1;
  }
  value = atof(raw.c_str());
  debug_.DebugOut(kDbgLvlValuable, "%s %s() -- %s: %.3f\n", kTag, "GetFloat", key, value);
  return 0;
}

int CAppConfig::GetInt(const char* key, int& value) {
  Glib::ustring raw;
  if (ReadLabel(key, raw) != 0) {
    debug_.DebugOut(kDbgLvlCritical, "%s Error! Unable to find %s\n", kTag, key ? key : "");
    return 1;
  }
  value = atoi(raw.c_str());
  debug_.DebugOut(kDbgLvlValuable, "%s %s() -- %s: %d\n", kTag, "GetInt", key, value);
  return 0;
}

int CAppConfig::GetInt(const char* key, int& value, int min, int max) {
  if (GetInt(key, value) != 0) return 1;
  if (value < min || value > max) {
    debug_.DebugOut(kDbgLvlCritical, "%s Error! %s Value is out of range ... min: %d, max: %d\n", kTag, key, min, max);
    return 1;
  }
  return 0;
}
